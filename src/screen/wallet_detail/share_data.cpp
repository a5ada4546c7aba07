/*
 * Builds and reads the three values of a share link. Both directions pass through instance(),
 * which pads the coin and address and writes the amount as hex, so a link that was read and one
 * that was made here have the same form.
 */
#include "screen/wallet_detail/share_data.h"

#include <stdexcept>

#include <QRegularExpression>
#include <QUrlQuery>

#include "screen/wallet_detail/detail_formats.h"

ShareData ShareData::instance(const QString& currencyId, const QString& address,
                              std::optional<ruv_web3::BigInt> value)
{
    // Padding comes before the chain test, so a short id such as "1" becomes "000000000001" and
    // counts as a platform coin with a 20-digit address.
    const QString wid = detail_formats::bare(currencyId).rightJustified(12, QLatin1Char('0'));
    int width = 50;
    if (wid.startsWith(QStringLiteral("00")))
        width = 20;
    else if (wid.startsWith(QStringLiteral("01")))
        width = 40;
    const QString t = detail_formats::bare(address).rightJustified(width, QLatin1Char('0'));
    return ShareData(wid, t, detail_formats::hexText(value.value_or(0)));
}

ShareData ShareData::fromJson(const QVariantMap& map)
{
    if (!map.contains(QStringLiteral("wid")) || !map.contains(QStringLiteral("t")))
        throw std::invalid_argument("share link without wid or t");
    std::optional<ruv_web3::BigInt> amount;
    static const QRegularExpression hex(QStringLiteral("^\\s*([+-]?)([0-9a-fA-F]+)\\s*$"));
    const QVariant v = map.value(QStringLiteral("v"));
    // The word "null" stands in for an absent amount because it cannot match the hex pattern.
    // "-ff" gives -255; text that does not match leaves the amount empty, which instance() writes
    // as 0.
    const QRegularExpressionMatch match = hex.match(v.isValid() ? v.toString() : QStringLiteral("null"));
    if (match.hasMatch()) {
        ruv_web3::BigInt parsed(("0x" + match.captured(2)).toStdString());
        amount = match.captured(1) == QLatin1String("-") ? ruv_web3::BigInt(-parsed) : parsed;
    }
    return instance(map.value(QStringLiteral("wid")).toString(), map.value(QStringLiteral("t")).toString(),
                    amount);
}

QList<QPair<QString, QString>> ShareData::toJson() const
{
    return {{QStringLiteral("wid"), m_wid}, {QStringLiteral("t"), m_t}, {QStringLiteral("v"), m_v}};
}

QUrl ShareData::link(const QString& host) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/share"));
    QUrlQuery query;
    query.setQueryItems(toJson());
    url.setQuery(query);
    return url;
}
