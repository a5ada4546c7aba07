#pragma once

#include <QByteArray>
#include <QString>

// Writes one line to standard output and flushes it, so that a reader on a pipe
// sees it at once. Colour escapes reach a terminal only: written to a file or a
// pipe, the line is plain text. Safe to call from any thread.
void writeConsoleLine(const QString& line);

// The bytes writeConsoleLine writes for `line`: UTF-8 and a line break, without
// colour escapes unless `terminal`.
QByteArray consoleBytes(const QString& line, bool terminal);
