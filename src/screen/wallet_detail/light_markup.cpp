/*
 * Turns listing mark-up into runs of equally styled text, and those runs into Qt Quick StyledText.
 * parse() walks the text once and keeps the toggled marks apart from the run being built: a mark
 * ends the run, and the next character opens another with the marks then on. literal() fences
 * outside text with two private-use characters, and parse() copies what lies between them unread,
 * so a caller must fence a text before joining it into a listing. toStyledText() escapes each run
 * and carries one blank state through all of them, so spacing does not depend on where runs are
 * split.
 */
#include "screen/wallet_detail/light_markup.h"

#include "utils/visible_text.h"

namespace light_markup {
namespace {

// The fence around a literal span. literal() writes the pair and parse() recognises it, so both
// must use the same two characters.
constexpr char16_t kLiteralOpen = 0xE000;
constexpr char16_t kLiteralClose = 0xE001;

bool isMark(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('/') || c == QLatin1Char('~');
}

QColor namedColor(const QString& name)
{
    if (name == QLatin1String("blue"))
        return QColor(0x00, 0x00, 0xFF);
    if (name == QLatin1String("red"))
        return QColor(0xFF, 0x00, 0x00);
    return QColor(0xF4, 0x43, 0x36);
}

struct Marks {
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool tilde = false;
};

// Reads "{…}" at the start of a run; the colour it names, and the run text after it.
void applyAttributes(Run& run)
{
    if (!run.text.startsWith(QLatin1Char('{')))
        return;
    // Without a closing brace there is no block, and the text is drawn whole, brace included.
    const qsizetype close = run.text.indexOf(QLatin1Char('}'), 1);
    if (close < 0)
        return;
    // For "{color: blue}Paid" the brace closes at 12, so the block is "color: blue" and the text
    // left is "Paid". Entries with another name are ignored but still vanish with the block; of
    // several colours the last one wins.
    const QString block = run.text.mid(1, close - 1);
    for (const QString& entry : block.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        if (parts.size() != 2)
            continue;
        if (parts[0].trimmed() == QLatin1String("color"))
            run.color = namedColor(parts[1].trimmed());
    }
    run.text = run.text.mid(close + 1);
}

// Where the text written so far stands: blanks at a line start and repeated
// blanks keep their width.
struct BlankState {
    bool lineStart = true;
    QChar previous;
};

// The state comes in by reference and outlives the call, so a blank that ends one run and a blank
// that starts the next count as repeated.
QString escaped(const QString& text, BlankState& state)
{
    QString out;
    out.reserve(text.size() + 16);
    bool& lineStart = state.lineStart;
    QChar& previous = state.previous;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\n':
            out += QStringLiteral("<br>");
            break;
        case ' ':
            // Leading and repeated blanks keep their width (indented listings).
            out += lineStart || previous == QLatin1Char(' ') ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
            break;
        default:
            out += c;
        }
        // Leading blanks keep the line start alive, and any other character ends it until the next
        // line break. For "a  b" the first blank stays plain because "a" came before it, and the
        // second becomes non-breaking.
        lineStart = c == QLatin1Char('\n') || (lineStart && c == QLatin1Char(' '));
        previous = c;
    }
    return out;
}

} // namespace

QString literal(const QString& text)
{
    QString shown = visibleText(text);
    // A fence character inside the outside text would close the span early and let the rest act as
    // mark-up, so both are replaced before the real pair is added.
    shown.replace(QChar(kLiteralOpen), QChar(QChar::ReplacementCharacter));
    shown.replace(QChar(kLiteralClose), QChar(QChar::ReplacementCharacter));
    return QChar(kLiteralOpen) + shown + QChar(kLiteralClose);
}

QList<Run> parse(const QString& text)
{
    QList<Run> runs;
    Marks marks;
    Run current;
    bool started = false;
    // The run begins with outside text: a brace block there is text, not attributes.
    bool literalStart = false;

    const auto begin = [&]() {
        current = Run{};
        current.bold = marks.bold;
        current.underline = marks.underline;
        current.italic = marks.italic;
        started = true;
        literalStart = false;
    };
    // Attributes are read before the test for emptiness, so a run that holds only a brace block
    // leaves nothing behind. When no run is open this does nothing, which makes two marks in a row
    // harmless.
    const auto finish = [&]() {
        if (!started)
            return;
        if (!literalStart)
            applyAttributes(current);
        if (!current.text.isEmpty())
            runs.append(current);
        started = false;
    };

    // Set by a backslash before an ordinary character and kept until the next mark, however far
    // away: in "\a b*c" the star is drawn and does not switch bold.
    bool escapeNextMark = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QChar(kLiteralOpen)) {
            if (!started)
                begin();
            if (current.text.isEmpty())
                literalStart = true;
            // Stops on the closing fence, which the outer loop then steps over. An unclosed span
            // reaches to the end of the text.
            for (++i; i < text.size() && text[i] != QChar(kLiteralClose); ++i)
                current.text += text[i];
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (!started)
                begin();
            if (i + 1 < text.size()) {
                const QChar next = text[++i];
                if (next == QLatin1Char('n')) {
                    current.text += QLatin1Char('\n');
                } else {
                    current.text += next;
                    // The escaped character was a mark itself; otherwise the next
                    // mark switches nothing.
                    escapeNextMark = !isMark(next);
                }
            }
            continue;
        }
        if (isMark(c)) {
            if (escapeNextMark) {
                escapeNextMark = false;
                if (!started)
                    begin();
                current.text += c;
                continue;
            }
            // The run must end before the mark is switched: it took its marks in begin(), and only
            // the following run may see the change.
            finish();
            if (c == QLatin1Char('*'))
                marks.bold = !marks.bold;
            else if (c == QLatin1Char('_'))
                marks.underline = !marks.underline;
            else if (c == QLatin1Char('/'))
                marks.italic = !marks.italic;
            else
                marks.tilde = !marks.tilde;
            continue;
        }
        if (!started)
            begin();
        current.text += c;
    }
    finish();
    return runs;
}

QString toStyledText(const QList<Run>& runs)
{
    QString out;
    BlankState blanks;
    for (const Run& run : runs) {
        QString open;
        QString close;
        // Closing tags are put in front of the earlier ones, so they close in the reverse order of
        // opening and stay properly nested.
        if (run.color.isValid()) {
            open += QStringLiteral("<font color=\"") + run.color.name(QColor::HexRgb) + QStringLiteral("\">");
            close.prepend(QStringLiteral("</font>"));
        }
        if (run.bold) {
            open += QStringLiteral("<b>");
            close.prepend(QStringLiteral("</b>"));
        }
        if (run.underline) {
            open += QStringLiteral("<u>");
            close.prepend(QStringLiteral("</u>"));
        }
        if (run.italic) {
            open += QStringLiteral("<i>");
            close.prepend(QStringLiteral("</i>"));
        }
        out += open + escaped(run.text, blanks) + close;
    }
    return out;
}

} // namespace light_markup
