/*
 * Turns a line of text into UTF-8 bytes with a closing line break, strips colour escapes when
 * stdout is not a terminal, and hands the result to stdio in one fwrite before flushing.
 */
#include "utils/console.h"

#include <cstdio>

#include <unistd.h>

namespace {

// Colour escapes ("ESC [ digits ; … m") are for a terminal; a file or a pipe gets
// the plain text.
QByteArray withoutColours(const QByteArray& bytes)
{
    QByteArray plain;
    plain.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\x1b' && i + 1 < bytes.size() && bytes.at(i + 1) == '[') {
            qsizetype end = i + 2;
            while (end < bytes.size() &&
                   ((bytes.at(end) >= '0' && bytes.at(end) <= '9') || bytes.at(end) == ';'))
                ++end;
            // Only a sequence closed by 'm' is dropped: "\x1b[1;31mHi" gives "Hi", while "\x1b[2K"
            // stops at 'K' and is copied byte by byte.
            if (end < bytes.size() && bytes.at(end) == 'm') {
                i = end;
                continue;
            }
        }
        plain.append(bytes.at(i));
    }
    return plain;
}

} // namespace

QByteArray consoleBytes(const QString& line, bool terminal)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    return terminal ? bytes : withoutColours(bytes);
}

void writeConsoleLine(const QString& line)
{
    // Determined on the first call and kept for the rest of the process.
    static const bool terminal = isatty(fileno(stdout)) == 1;
    const QByteArray bytes = consoleBytes(line, terminal);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}
