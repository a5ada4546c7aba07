#include "utils/log_print.h"

#include "ruv_web3/utils/log_gate.h"

namespace {
using MainGate = ruv_web3::LogGate<struct MainGateTag>;
}

void logPrint(const QString& message)
{
    MainGate::print(message);
}
bool logPrintEnabled()
{
    return MainGate::on;
}
void setLogPrintEnabled(bool on)
{
    MainGate::on = on;
}

void printLine(const QString& message)
{
    ruv_web3::writeConsoleLine(message);
}
