/*
 * Forwards printing, querying and switching to one LogGate type per chain half; the two tag types
 * keep the instantiations apart, so turning one gate on leaves the other unchanged.
 */
#include "ruv_web3/utils/log_print.h"

#include "utils/log_gate.h"

namespace ruv_web3 {
namespace {
using RuvGate = LogGate<struct RuvGateTag>;
using EthGate = LogGate<struct EthGateTag>;
} // namespace

void logPrint(const QString& message)
{
    RuvGate::print(message);
}
bool needPrint()
{
    return RuvGate::on;
}
void setNeedPrint(bool on)
{
    RuvGate::on = on;
}

namespace eth {
void logPrint(const QString& message)
{
    EthGate::print(message);
}
bool needPrint()
{
    return EthGate::on;
}
void setNeedPrint(bool on)
{
    EthGate::on = on;
}
} // namespace eth

} // namespace ruv_web3
