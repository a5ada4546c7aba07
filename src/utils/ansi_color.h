/*
 * Models coloured console text as a sequence of elements, each a colour state or a plain text.
 * AnsiSpannedState turns one colour into an escape, AnsiSpannableString puts such a state before
 * its texts and renders the whole, and the AnsiColor functions wrap both steps for a single text.
 */
#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <QString>

// ANSI colour escapes for console lines.
enum class AnsiSpanColor { Black, Red, Green, Yellow, Blue, Magenta, Cyan, White, Default, Reset };
enum class AnsiSpanStyle { Default };

// The code text of a colour: "0".."7", "9", and "" for Reset.
QString ansiSpanColorCode(AnsiSpanColor color);

class AnsiSpannedState {
public:
    // An empty colour is accepted and renders as Reset does.
    explicit AnsiSpannedState(std::optional<AnsiSpanColor> color,
                              AnsiSpanStyle style = AnsiSpanStyle::Default)
        : m_styleState(style), m_color(color)
    {
    }

    static AnsiSpannedState redState() { return AnsiSpannedState(AnsiSpanColor::Red); }
    static AnsiSpannedState greenState() { return AnsiSpannedState(AnsiSpanColor::Green); }
    static AnsiSpannedState yellowState() { return AnsiSpannedState(AnsiSpanColor::Yellow); }
    static AnsiSpannedState whiteState() { return AnsiSpannedState(AnsiSpanColor::White); }
    static AnsiSpannedState magentaState() { return AnsiSpannedState(AnsiSpanColor::Magenta); }
    static AnsiSpannedState resetState() { return AnsiSpannedState(AnsiSpanColor::Reset); }

    AnsiSpanStyle styleState() const { return m_styleState; }

    // ESC "[" + ("3" + code | "") + "m"
    QString toString() const;

private:
    AnsiSpanStyle m_styleState;
    std::optional<AnsiSpanColor> m_color;
};

class AnsiSpannableString {
public:
    using Element = std::variant<AnsiSpannedState, QString>;

    AnsiSpannableString(const AnsiSpannedState& state, const std::vector<QString>& texts);

    // The elements joined, followed by the reset escape.
    QString toString() const;

private:
    // Index 0 is the state, the texts follow in the order given. With no texts the output is the
    // colour escape directly followed by the reset.
    std::vector<Element> m_elements;
    bool m_isAutoReset = true;
};

namespace AnsiColor {
// The text is inserted as it is, so an escape inside it still acts: in a red text that contains a
// consoleGreen() result, the inner reset also ends the red.
QString consoleRed(const QString& text);
QString consoleGreen(const QString& text);
QString consoleYellow(const QString& text);
QString consoleWhite(const QString& text);
QString consoleMagenta(const QString& text);
} // namespace AnsiColor
