#include "network/data/exchange_ratio_update.h"

#include <QUrl>

QString marketsUrl(const QString& baseUrl, const QString& fiatCode, const QStringList& marketCapIds)
{
    QStringList ids;
    for (const QString& id : marketCapIds) {
        if (!id.isEmpty())
            ids.append(QString::fromLatin1(QUrl::toPercentEncoding(id)));
    }
    return baseUrl + QStringLiteral("/api/v3/coins/markets?vs_currency=") + fiatCode
        + QStringLiteral("&order=market_cap_desc&per_page=250&page=1&sparkline=false&ids=")
        + ids.join(QLatin1Char(','));
}
