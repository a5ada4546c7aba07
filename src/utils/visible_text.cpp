/*
 * Builds a single-line copy of the text, one UTF-16 unit at a time, replacing units that would
 * break the line or reorder it with readable escapes.
 */
#include "utils/visible_text.h"

namespace {

bool isDirectionMark(char16_t c)
{
    return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString visibleText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '\\':
            // Doubling the backslash keeps a typed "\n" distinct from a real line break.
            out += QStringLiteral("\\\\");
            continue;
        case '\n':
            out += QStringLiteral("\\n");
            continue;
        case '\r':
            out += QStringLiteral("\\r");
            continue;
        case '\t':
            out += QStringLiteral("\\t");
            continue;
        default:
            break;
        }
        if (c.category() == QChar::Other_Control || u == 0x2028 || u == 0x2029 || isDirectionMark(u))
            out += QStringLiteral("\\u{%1}").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
