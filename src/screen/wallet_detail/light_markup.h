#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The light mark-up of the transaction listings. "*" toggles bold, "_" underline,
// "/" italic and "~" a mark without visible effect; marks stay on across line
// breaks. A backslash draws the next character as it is ("\n" breaks the line). A
// run that begins with "{name: value; …}" takes its attributes from the block
// ("color": "blue", "red"; any other name of a colour gives a soft red) and
// draws only what follows the block.
namespace light_markup {

struct Run {
    QString text;
    bool bold = false;
    bool underline = false;
    bool italic = false;
    QColor color; // invalid: the surrounding text colour

    bool operator==(const Run&) const = default;
};

// Outside text (a token's name or symbol, an address) placed in a listing: drawn
// as visibleText() writes it (line breaks and control characters as escapes) with
// the marks that are on around it, and never read as mark-up: no mark, backslash,
// brace block or line break in it acts. The text between the two private-use
// characters U+E000 and U+E001 is such a span.
QString literal(const QString& text);

// The runs of a text, line breaks included as "\n" in their text. Never fails:
// an attribute entry without exactly one ":" is passed over.
QList<Run> parse(const QString& text);

// The runs as Qt Quick "StyledText". Every run's text is escaped, so text that
// came from the network can never become a tag (no link, no image) of its own.
QString toStyledText(const QList<Run>& runs);
inline QString toStyledText(const QString& markup)
{
    return toStyledText(parse(markup));
}

} // namespace light_markup
