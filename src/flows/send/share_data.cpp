#include "flows/send/share_data.h"

#include <stdexcept>

#include <QRegularExpression>
#include <QUrlQuery>

#include "flows/send/recipient_rules.h"
#include "ruv_web3/utils/bytes_ext.h"

using ruv_web3::BigInt;

namespace {

QString withoutHexHeading(const QString& text)
{
    return text.startsWith(QLatin1String("0x")) ? text.mid(2) : text;
}

QString padded(const QString& text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char('0')) + text;
}

// An optional sign and at most 64 hex digits of either case, blanks around; no
// "0x". Anything else is no number (and never an exception).
std::optional<BigInt> parseSignedHex(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("\\A\\s*([+-]?)([0-9a-fA-F]{1,64})\\s*\\z"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    BigInt value = ruv_web3::parseHexBigInt(match.captured(2));
    return match.captured(1) == QLatin1String("-") ? BigInt(-value) : value;
}

QString hostOf(const QString& site)
{
    const QUrl url = QUrl::fromUserInput(site);
    return url.host();
}

} // namespace

ShareData ShareData::instance(const QString& currencyId, const QString& address, std::optional<BigInt> value)
{
    const QString wid = padded(withoutHexHeading(currencyId), 12);
    QString t = withoutHexHeading(address);
    if (wid.startsWith(QLatin1String("00")))
        t = padded(t, 20);
    else if (wid.startsWith(QLatin1String("01")))
        t = padded(t, 40);
    // Other chains (Bitcoin) keep the address as it is: "0" is no Base58 character,
    // and a padded address would pay nobody.
    const BigInt amount = value.value_or(0);
    const QString v =
        amount < 0 ? QStringLiteral("-") + ruv_web3::toHexString(-amount) : ruv_web3::toHexString(amount);
    return ShareData(wid, t, v);
}

ShareData ShareData::fromJson(const QVariantMap& map)
{
    if (!map.contains(QStringLiteral("wid")) || !map.contains(QStringLiteral("t")))
        throw std::invalid_argument("share link without wid or t");
    const QVariant v = map.value(QStringLiteral("v"));
    const QString vText = v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("null");
    return instance(map.value(QStringLiteral("wid")).toString(), map.value(QStringLiteral("t")).toString(),
                    parseSignedHex(vText));
}

ruv_web3::OrderedJson ShareData::toJson() const
{
    return ruv_web3::OrderedJson::object(
        {{QStringLiteral("wid"), _wid}, {QStringLiteral("t"), _t}, {QStringLiteral("v"), _v}});
}

BigInt ShareData::amount() const
{
    return parseSignedHex(_v).value_or(0);
}

QString ShareData::amountText(int decimals) const
{
    const BigInt value = amount();
    const bool negative = value < 0;
    QString digits = QString::fromStdString((negative ? BigInt(-value) : value).str());
    if (decimals > 0) {
        digits = padded(digits, decimals + 1);
        QString whole = digits.left(digits.size() - decimals);
        QString fraction = digits.right(decimals);
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        digits = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    }
    return negative ? QStringLiteral("-") + digits : digits;
}

QUrl ShareData::toUrl(const QString& walletSite) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(hostOf(walletSite));
    const QUrl site = QUrl::fromUserInput(walletSite);
    if (site.port() > 0)
        url.setPort(site.port());
    url.setPath(QStringLiteral("/share"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("wid"), _wid);
    query.addQueryItem(QStringLiteral("t"), _t);
    query.addQueryItem(QStringLiteral("v"), _v);
    url.setQuery(query);
    return url;
}

std::optional<ShareData> ShareData::fromUrl(const QString& text, const QString& walletSite)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    if (url.host().compare(hostOf(walletSite), Qt::CaseInsensitive) != 0 ||
        !url.path().startsWith(QLatin1String("/share")))
        return std::nullopt;
    const QUrlQuery query(url);
    QVariantMap map;
    for (const auto& item : query.queryItems(QUrl::FullyDecoded))
        if (!map.contains(item.first))
            map.insert(item.first, item.second);
    try {
        return fromJson(map);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::optional<ShareData> ShareData::fromPaymentLink(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("ruvelant") ||
        (url.host() != QLatin1String("transaction") && url.host() != QLatin1String("contract")))
        return std::nullopt;
    const QUrlQuery query(url);
    // Each value under its short or long name, the short one first.
    const auto value = [&query](const QString& shortName, const QString& longName, const QString& fallback) {
        for (const QString& name : {shortName, longName})
            if (query.hasQueryItem(name))
                return query.queryItemValue(name, QUrl::FullyDecoded);
        return fallback;
    };
    const QString v = value(QStringLiteral("v"), QStringLiteral("value"), QStringLiteral("0"));
    return instance(value(QStringLiteral("wid"), QStringLiteral("walletId"), QStringLiteral("0x")),
                    value(QStringLiteral("t"), QStringLiteral("to"), QStringLiteral("0x")),
                    parseSignedHex(withoutHexHeading(v.trimmed())));
}

namespace send_flow {

std::optional<ShareLinkFill> readShareLink(const QString& text, const QString& walletSite,
                                           const QString& currencyId, int decimals)
{
    std::optional<ShareData> share = ShareData::fromUrl(text, walletSite);
    if (!share)
        share = ShareData::fromPaymentLink(text);
    if (!share)
        return std::nullopt;
    // The link names what it pays: a token link must never send the network coin.
    if (share->wid() != ShareData::instance(currencyId, QString()).wid())
        return std::nullopt;
    if (share->amount() < 0)
        return std::nullopt;
    const Chain chain = chainOf(share->wid());
    const QString recipient =
        chain == Chain::Bitcoin ? normalizeRecipient(chain, share->t()) : QStringLiteral("0x") + share->t();
    return ShareLinkFill{recipient, share->amountText(decimals)};
}

} // namespace send_flow
