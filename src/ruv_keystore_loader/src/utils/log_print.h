#pragma once

#include <QString>

// Gated console logging of the keystore library; the gate is per engine and
// starts off.
namespace ruv_keystore {

void logPrint(const QString& message);
bool needPrint();
void setNeedPrint(bool on);

} // namespace ruv_keystore
