#pragma once

#include <QString>

namespace ruv_web3 {

// Access keys of outside services (they ride inside endpoint URLs and request
// bodies) are hidden wherever a URL or a body is written to a log line.
namespace log_redaction {

// Registers a key; every later redact() replaces it. Empty texts are ignored.
void addSecret(const QString& secret);
// The text with every registered key replaced by "<redacted>".
QString redact(QString text);

} // namespace log_redaction
} // namespace ruv_web3
