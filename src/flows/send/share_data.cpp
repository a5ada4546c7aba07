/*
 * Builds share links from a currency id, an address and an amount, and reads such links back out
 * of free text for the send sheet. ShareData::instance is where the fields get their padded form;
 * fromJson, readPaymentLink and readShareLink all go through it, so ids can be compared as plain
 * text. Reading runs from readShareLink to linkInText, which finds the single link, then to
 * readPaymentLink, which splits it, and ends in amountText. Malformed amounts become 0, while a
 * share link without its id or address raises an exception that the text readers catch.
 */
#include "flows/send/share_data.h"

#include <stdexcept>

#include <QRegularExpression>
#include <QUrlQuery>

#include "ruv_web3/utils/bytes_ext.h"

using ruv_web3::BigInt;

namespace {

QString withoutHexHeading(const QString& text)
{
    return text.startsWith(QLatin1String("0x")) ? text.mid(2) : text;
}

// Only lengthens: a text already at or over the width comes back whole, so an overlong id or
// address is never cut.
QString padded(const QString& text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char('0')) + text;
}

// An optional sign and at most 64 hex digits of either case, blanks around; no
// "0x". Anything else is no number (and never an exception).
std::optional<BigInt> parseSignedHex(const QString& text)
{
    // The limit of 64 digits is checked before parsing, so a long text from a link never reaches
    // the big number parser.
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
    // Padding comes before the prefix tests below, so a short id is classified by its padded form:
    // "0x1" becomes "000000000001" and takes the "00" branch.
    const QString wid = padded(withoutHexHeading(currencyId), 12);
    QString t = withoutHexHeading(address);
    if (wid.startsWith(QLatin1String("00")))
        t = padded(t, 20);
    else if (wid.startsWith(QLatin1String("01")))
        t = padded(t, 40);
    // Other chains (Bitcoin) keep the address as it is: "0" is no Base58 character,
    // and a padded address would pay nobody.
    const BigInt amount = value.value_or(0);
    // The sign is written in front of the magnitude's digits, the form parseSignedHex reads back:
    // -255 becomes "-ff".
    const QString v =
        amount < 0 ? QStringLiteral("-") + ruv_web3::toHexString(-amount) : ruv_web3::toHexString(amount);
    return ShareData(wid, t, v);
}

ShareData ShareData::fromJson(const QVariantMap& map)
{
    if (!map.contains(QStringLiteral("wid")) || !map.contains(QStringLiteral("t")))
        throw std::invalid_argument("share link without wid or t");
    const QVariant v = map.value(QStringLiteral("v"));
    // A missing or null amount becomes a word that is no hex number, so parseSignedHex gives none
    // and instance stores 0.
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
        // One digit more than the decimals guarantees a whole part. With 8 decimals, 150000 is
        // padded to "000150000", split into "0" and "00150000", and trimmed to "0.0015".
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
    // The scheme is https even when the site setting names another one; only the setting's host
    // and port are taken over.
    url.setScheme(QStringLiteral("https"));
    url.setHost(hostOf(walletSite));
    const QUrl site = QUrl::fromUserInput(walletSite);
    // QUrl gives -1 when no port is written, and then the link carries none either.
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

namespace send_flow {

QString siteHost(const QString& site)
{
    if (site.contains(QLatin1String("://")))
        return QUrl(site).host();
    return site.trimmed().toLower();
}

BigInt linkAmount(QString text)
{
    // One prefix is dropped, in either case. No sign or blank passes the pattern below, so a share
    // link's negative amount, "-5" for example, ends as 0 here.
    if (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X")))
        text = text.mid(2);
    static const QRegularExpression hex(QStringLiteral("\\A[0-9a-fA-F]{1,%1}\\z").arg(kMaxLinkAmountDigits));
    if (!hex.match(text).hasMatch())
        return 0;
    return ruv_web3::parseHexBigInt(text);
}

std::optional<PaymentLink> readPaymentLink(const QUrl& uri, const QString& walletHost)
{
    if (!uri.isValid())
        return std::nullopt;
    const QString scheme = uri.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        static const QRegularExpression share(QStringLiteral("^/?share"));
        // An empty wallet host refuses every web link; otherwise a link without a host would match
        // it. The host is compared in lower case, so walletHost must come in lower case, as
        // siteHost gives it.
        if (walletHost.isEmpty() || uri.host().toLower() != walletHost || !share.match(uri.path()).hasMatch())
            return std::nullopt;
        QVariantMap map;
        // When a name is repeated in the query, its first value counts.
        for (const auto& item : QUrlQuery(uri).queryItems(QUrl::FullyDecoded))
            if (!map.contains(item.first))
                map.insert(item.first, item.second);
        const ShareData data = ShareData::fromJson(map);
        return PaymentLink{data.wid(), data.t(), linkAmount(data.v())};
    }
    if (scheme != QLatin1String("ruvelant") ||
        (uri.host() != QLatin1String("transaction") && uri.host() != QLatin1String("contract")))
        return std::nullopt;
    // Form encoding, as QR codes of a payload are written: a "+" is a space (a plus
    // itself comes as "%2B", as the wallet's own encoding writes it).
    const QUrlQuery form(uri.query(QUrl::FullyEncoded).replace(QLatin1Char('+'), QStringLiteral("%20")));
    // Each value under its short or long name, the short one first.
    const auto value = [&form](const QString& shortName, const QString& longName, const QString& fallback) {
        // Presence decides, not content: an empty value under the short name still wins over a
        // filled long one.
        for (const QString& name : {shortName, longName})
            if (form.hasQueryItem(name))
                return form.queryItemValue(name, QUrl::FullyDecoded);
        return fallback;
    };
    return PaymentLink{value(QStringLiteral("wid"), QStringLiteral("walletId"), QStringLiteral("0x")),
                       value(QStringLiteral("t"), QStringLiteral("to"), QStringLiteral("0x")),
                       linkAmount(value(QStringLiteral("v"), QStringLiteral("value"), QStringLiteral("0")))};
}

QString linkRecipient(const QString& currencyId, const QString& recipient)
{
    // The id is expected without "0x", since the test looks at its first two characters. Removing
    // the heading before adding it keeps an address that already has one from getting two.
    if (currencyId.startsWith(QLatin1String("00")) || currencyId.startsWith(QLatin1String("01")))
        return QStringLiteral("0x") + withoutHexHeading(recipient);
    return recipient;
}

std::optional<QString> linkInText(const QString& text, const QString& walletHost)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Punctuation a sentence puts around a link; no link of the wallet ends in it.
    static const QRegularExpression around(QStringLiteral("\\A[(<\\[\"']+|[.,;:!?)>\\]\"']+\\z"));
    std::optional<QString> found;
    for (QString word : text.split(blanks, Qt::SkipEmptyParts)) {
        word.remove(around);
        const QUrl uri(word);
        // Stays true when readPaymentLink throws, so an incomplete share link still counts towards
        // the limit of one link per text. readShareLink then meets the same exception and gives
        // none.
        bool isLink = true;
        try {
            isLink = readPaymentLink(uri, walletHost).has_value();
        } catch (const std::invalid_argument&) {
            // A share link that lacks a value is a link all the same.
        }
        if (!isLink)
            continue;
        if (found)
            return std::nullopt; // two links: which one was meant is not for the wallet to guess
        found = word;
    }
    return found;
}

std::optional<ShareLinkFill> readShareLink(const QString& text, const QString& walletSite,
                                           const QString& currencyId, int decimals)
{
    const QString host = siteHost(walletSite);
    const std::optional<QString> word = linkInText(text, host);
    if (!word)
        return std::nullopt;
    std::optional<PaymentLink> link;
    try {
        link = readPaymentLink(QUrl(*word), host);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    // The link names what it pays: a token link must never send the network coin.
    if (!link || link->currencyId != ShareData::instance(currencyId, QString()).wid())
        return std::nullopt;
    // The address is left empty because only the amount's conversion is used. linkAmount has
    // limited the value to 64 digits, so it survives the way through hex text.
    const ShareData amount = ShareData::instance(link->currencyId, QString(), link->value);
    return ShareLinkFill{linkRecipient(link->currencyId, link->recipient), amount.amountText(decimals)};
}

} // namespace send_flow
