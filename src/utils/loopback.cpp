#include "utils/loopback.h"

bool isLoopbackHost(const QString& host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") ||
           host == QLatin1String("[::1]") ||
           host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}
