#include "ruv_web3/utils/log_print.h"

#include "ruv_web3/utils/console.h"

namespace ruv_web3 {
namespace {
thread_local bool t_needPrint = false;
thread_local bool t_ethNeedPrint = false;
} // namespace

void logPrint(const QString& message)
{
    if (t_needPrint)
        writeConsoleLine(message);
}
bool needPrint() { return t_needPrint; }
void setNeedPrint(bool on) { t_needPrint = on; }

namespace eth {
void logPrint(const QString& message)
{
    if (t_ethNeedPrint)
        writeConsoleLine(message);
}
bool needPrint() { return t_ethNeedPrint; }
void setNeedPrint(bool on) { t_ethNeedPrint = on; }
} // namespace eth

} // namespace ruv_web3
