/*
 * Passes Bitcoin log lines to one LogGate, whose own tag type gives it a separate on/off switch.
 */
#include "utils/bitcoin/log_print.h"

#include "ruv_web3/utils/log_gate.h"

namespace btc {
namespace {
using BitcoinGate = ruv_web3::LogGate<struct BitcoinGateTag>;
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
