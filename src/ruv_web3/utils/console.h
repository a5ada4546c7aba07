#pragma once

#include <QString>

namespace ruv_web3 {

// Writes one line to standard output and flushes it, so that a reader on a pipe
// sees it at once. Safe to call from any thread.
void writeConsoleLine(const QString& line);

} // namespace ruv_web3
