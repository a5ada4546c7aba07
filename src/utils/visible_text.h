#pragma once

#include <QString>

// Outside text (a name, a symbol, a record) as one line of plain text: line
// breaks, other control characters and the characters that reorder the writing
// direction are written as escapes ("\n", "\t", "\u{202e}"), and the backslash
// itself as "\\", so that the text draws no line, row or order of its own.
QString visibleText(const QString& text);
