#include "ruv_keystore_loader/src/utils/log_print.h"

#include "ruv_web3/utils/console.h"

namespace ruv_keystore {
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

} // namespace ruv_keystore
