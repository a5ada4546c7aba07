#pragma once

#include <QString>

// Gated console logging of the Bitcoin support; the gate is per engine and starts off.
namespace btc {

void logPrint(const QString& message);
bool needPrint();
void setNeedPrint(bool on);

} // namespace btc
