#include "utils/log_print.h"

#include "ruv_web3/utils/console.h"

namespace {
thread_local bool t_needPrint = false;
}

void logPrint(const QString& message)
{
    if (t_needPrint)
        ruv_web3::writeConsoleLine(message);
}
bool logPrintEnabled() { return t_needPrint; }
void setLogPrintEnabled(bool on) { t_needPrint = on; }

void printLine(const QString& message) { ruv_web3::writeConsoleLine(message); }
