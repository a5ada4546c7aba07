#pragma once

#include <QString>

// Gated console logging of the chain client library. Each half (Ruvelant and
// Ethereum) has its own gate; gates belong to the engine (thread) that sets
// them and start off in every engine.
namespace ruv_web3 {

void logPrint(const QString& message);
bool needPrint();
void setNeedPrint(bool on);

namespace eth {
void logPrint(const QString& message);
bool needPrint();
void setNeedPrint(bool on);
} // namespace eth

} // namespace ruv_web3
