/*
 * Binds the library's logging functions to a LogGate instantiation of its own, made distinct by a
 * locally named tag type.
 */
#include "ruv_keystore_loader/src/utils/log_print.h"

#include "utils/log_gate.h"

namespace ruv_keystore {
namespace {
using KeystoreGate = LogGate<struct KeystoreGateTag>;
}

void logPrint(const QString& message)
{
    KeystoreGate::print(message);
}
bool needPrint()
{
    return KeystoreGate::on;
}
void setNeedPrint(bool on)
{
    KeystoreGate::on = on;
}

} // namespace ruv_keystore
