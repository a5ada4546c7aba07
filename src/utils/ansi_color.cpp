/*
 * Builds console text wrapped in ANSI colour escapes. Each AnsiColor function makes a spannable
 * string from one colour state and one text, and its toString() joins the state's escape, the text
 * and a closing reset, so the colour does not run on into later output.
 */
#include "utils/ansi_color.h"

QString ansiSpanColorCode(AnsiSpanColor color)
{
    switch (color) {
    case AnsiSpanColor::Black:
        return QStringLiteral("0");
    case AnsiSpanColor::Red:
        return QStringLiteral("1");
    case AnsiSpanColor::Green:
        return QStringLiteral("2");
    case AnsiSpanColor::Yellow:
        return QStringLiteral("3");
    case AnsiSpanColor::Blue:
        return QStringLiteral("4");
    case AnsiSpanColor::Magenta:
        return QStringLiteral("5");
    case AnsiSpanColor::Cyan:
        return QStringLiteral("6");
    case AnsiSpanColor::White:
        return QStringLiteral("7");
    case AnsiSpanColor::Default:
        // After the "3" prefix this gives 39, the terminal's default foreground colour.
        return QStringLiteral("9");
    case AnsiSpanColor::Reset:
        return QString();
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return QString();
}

QString AnsiSpannedState::toString() const
{
    QString out = QChar(27) + QStringLiteral("[");
    // Reset has an empty code, so the prefix must be skipped with it: a lone "3" would switch on
    // italics. Reset and an unset colour both give ESC[m, which terminals take as ESC[0m.
    if (m_color && *m_color != AnsiSpanColor::Reset)
        out += QStringLiteral("3") + ansiSpanColorCode(*m_color);
    return out + QStringLiteral("m");
}

AnsiSpannableString::AnsiSpannableString(const AnsiSpannedState& state, const std::vector<QString>& texts)
{
    // The state goes in first, since elements are printed in order and the colour must precede the
    // texts.
    m_elements.emplace_back(state);
    for (const QString& t : texts)
        m_elements.emplace_back(t);
}

QString AnsiSpannableString::toString() const
{
    QString out;
    for (const Element& e : m_elements) {
        if (const auto* s = std::get_if<AnsiSpannedState>(&e))
            out += s->toString();
        else
            out += std::get<QString>(e);
    }
    if (m_isAutoReset)
        out += AnsiSpannedState::resetState().toString();
    return out;
}

namespace AnsiColor {
// For "hi" the result is ESC[31m, then hi, then ESC[m.
QString consoleRed(const QString& t)
{
    return AnsiSpannableString(AnsiSpannedState::redState(), {t}).toString();
}
QString consoleGreen(const QString& t)
{
    return AnsiSpannableString(AnsiSpannedState::greenState(), {t}).toString();
}
QString consoleYellow(const QString& t)
{
    return AnsiSpannableString(AnsiSpannedState::yellowState(), {t}).toString();
}
QString consoleWhite(const QString& t)
{
    return AnsiSpannableString(AnsiSpannedState::whiteState(), {t}).toString();
}
QString consoleMagenta(const QString& t)
{
    return AnsiSpannableString(AnsiSpannedState::magentaState(), {t}).toString();
}
} // namespace AnsiColor
