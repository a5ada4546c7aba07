/*
 * Encodes a line as UTF-8 and hands text and newline to one fwrite call.
 */
#include "ruv_web3/utils/console.h"

#include <cstdio>

namespace ruv_web3 {

void writeConsoleLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace ruv_web3
