/*
 * Sends messages to the console through a thread-local switch or directly; turning the switch
 * affects the calling thread alone.
 */
#include "utils/log_print.h"

#include "utils/log_gate.h"

namespace {
using MainGate = LogGate<struct MainGateTag>;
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
    writeConsoleLine(message);
}
