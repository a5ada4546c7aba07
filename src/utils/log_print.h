#pragma once

#include <QString>

// The application's gated console log. The gate is per engine (thread), off at
// start; the configuration turns it on from the preference "log_print_main".
void logPrint(const QString& message);
bool logPrintEnabled();
void setLogPrintEnabled(bool on);

// Prints without a gate: the start-up banner and the splash step lines.
void printLine(const QString& message);
