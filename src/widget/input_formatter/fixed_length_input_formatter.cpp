#include "widget/input_formatter/fixed_length_input_formatter.h"

#include "data/number_ext.h"

FixedLengthInputFormatter::FixedLengthInputFormatter(QString prefix, int maxLength,
                                                     std::optional<QRegularExpression> allowedPattern)
    : m_prefix(std::move(prefix)), m_maxLength(qMax(0, maxLength)),
      m_allowedPattern(std::move(allowedPattern))
{
}

FixedLengthInputFormatter FixedLengthInputFormatter::forCurrency(const QString& currencyId,
                                                                 const QString& notSupportedText)
{
    static const QRegularExpression hex(QStringLiteral("[0-9a-fA-F]"));
    static const QRegularExpression alnum(QStringLiteral("[0-9a-zA-Z]"));
    if (isRuvelantCurrency(currencyId))
        return {QStringLiteral("0x"), 20, hex};
    if (isEthereumCurrency(currencyId))
        return {QStringLiteral("0x"), 40, hex};
    if (isBitcoinCurrency(currencyId))
        return {QString(), 50, alnum};
    return {notSupportedText, 0, std::nullopt};
}

namespace {

// What an edit changed: the text kept in front of it, the text it brought in and
// the text kept behind it.
struct Change {
    QString before;
    QString inserted;
    QString after;
};

Change changeBetween(const QString& oldText, const QString& newText, int caret)
{
    // An insertion ends at the caret: read it there when that explains the edit
    // (a paste in front of the prefix is no change behind it).
    const qsizetype added = newText.size() - oldText.size();
    if (added > 0 && caret >= added && caret <= newText.size() &&
        newText.left(caret - added) + newText.mid(caret) == oldText)
        return {newText.left(caret - added), newText.mid(caret - added, added), newText.mid(caret)};
    const qsizetype shorter = qMin(oldText.size(), newText.size());
    qsizetype front = 0;
    while (front < shorter && oldText.at(front) == newText.at(front))
        ++front;
    qsizetype back = 0;
    while (back < shorter - front &&
           oldText.at(oldText.size() - 1 - back) == newText.at(newText.size() - 1 - back))
        ++back;
    return {newText.left(front), newText.mid(front, newText.size() - front - back), newText.right(back)};
}

} // namespace

bool FixedLengthInputFormatter::isFormatted(const QString& text) const
{
    return format(TextEditingValue::withCaret(text, int(text.size()))).text == text;
}

TextEditingValue FixedLengthInputFormatter::formatIfKept(const QString& text) const
{
    // Formatting may put the prefix in front; it may not drop or change anything.
    const TextEditingValue formatted = format(TextEditingValue::withCaret(text, int(text.size())));
    if (formatted.text == text || formatted.text == m_prefix + text)
        return TextEditingValue::withCaret(formatted.text, int(formatted.text.size()));
    return {};
}

TextEditingValue FixedLengthInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                             const TextEditingValue& newValue)
{
    m_keptAsGiven = false;
    // A field that can hold no character shows its prefix, whatever comes.
    if (m_maxLength == 0 || newValue.text.isEmpty())
        return format(newValue);
    const Change change = changeBetween(oldValue.text, newValue.text, newValue.selectionExtent);
    const bool oldKeptAsGiven = !oldValue.text.isEmpty() && !isFormatted(oldValue.text);
    if (change.inserted.size() <= 1 && !oldKeptAsGiven)
        return format(newValue);
    // Several characters at once (a paste, a drop), or an edit of a text that was
    // kept as given: never rewritten.
    if (!oldKeptAsGiven && isFormatted(newValue.text))
        return format(newValue);
    const QString rest = change.before + change.after;
    const bool onlyPrefixAround = rest.isEmpty() || rest == m_prefix;
    if (!oldKeptAsGiven && onlyPrefixAround) {
        if (const TextEditingValue whole = formatIfKept(change.inserted); whole.selectionIsValid())
            return whole;
    }
    m_keptAsGiven = true;
    if (onlyPrefixAround && !oldKeptAsGiven)
        return TextEditingValue::withCaret(change.inserted, int(change.inserted.size()));
    return newValue;
}

TextEditingValue FixedLengthInputFormatter::format(const TextEditingValue& newValue) const
{
    // The prefix is removed once from the start, matched literally: a translated
    // prefix may hold characters that a pattern would read as operators.
    QString text = newValue.text;
    const bool hadPrefix = text.startsWith(m_prefix);
    if (hadPrefix)
        text.remove(0, m_prefix.size());
    int removed = hadPrefix ? int(m_prefix.size()) : 0;
    // The prefix typed by the user behind the one shown ("0x" + "0x…", the "0"
    // already taken as a digit): it is the prefix again, not characters of the
    // value. (Hex values cannot hold an "x", so no value is read as a prefix.)
    while (hadPrefix && !m_prefix.isEmpty() && text.startsWith(m_prefix)) {
        text.remove(0, m_prefix.size());
        removed += int(m_prefix.size());
    }

    bool filtered = false;
    if (m_allowedPattern) {
        QString kept;
        auto it = m_allowedPattern->globalMatch(text);
        while (it.hasNext()) {
            kept += it.next().captured(0);
            filtered = true;
        }
        if (filtered)
            text = kept;
    }
    if (text.size() > m_maxLength)
        text.truncate(m_maxLength);

    // A caret keeps its place among the characters that stay, behind the prefix:
    // typing into an empty field leaves it after the character just typed.
    const auto caret = [&](int position) {
        const QString before = newValue.text.mid(removed, qMax(0, position - removed));
        int kept = int(before.size());
        if (filtered) {
            kept = 0;
            auto it = m_allowedPattern->globalMatch(before);
            while (it.hasNext())
                kept += int(it.next().captured(0).size());
        }
        return int(m_prefix.size()) + qMin(kept, int(text.size()));
    };

    TextEditingValue result = newValue;
    result.text = m_prefix + text;
    result.selectionBase = caret(newValue.selectionBase);
    result.selectionExtent = caret(newValue.selectionExtent);
    return result;
}
