/*
 * Binds the Bitcoin logging functions to their own LogGate instantiation, kept distinct by a local
 * tag type.
 */
#include "ruv_web3/bitcoin/log_print.h"

#include "utils/log_gate.h"

namespace btc {
namespace {
using BitcoinGate = LogGate<struct BitcoinGateTag>;
}

void logPrint(const QString& message)
{
    BitcoinGate::print(message);
}
bool needPrint()
{
    return BitcoinGate::on;
}
void setNeedPrint(bool on)
{
    BitcoinGate::on = on;
}

} // namespace btc
