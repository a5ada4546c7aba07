#include "utils/bitcoin/log_print.h"

#include "ruv_web3/utils/console.h"

namespace btc {
namespace {
thread_local bool t_needPrint = false;
}

void logPrint(const QString& message)
{
    if (t_needPrint)
        ruv_web3::writeConsoleLine(message);
}
bool needPrint() { return t_needPrint; }
void setNeedPrint(bool on) { t_needPrint = on; }

} // namespace btc
