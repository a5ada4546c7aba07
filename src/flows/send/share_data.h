#pragma once

#include <optional>

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "ruv_web3/core/ordered_json.h"
#include "ruv_web3/utils/big_int.h"

// The payload of a share link, "https://<wallet site>/share?wid=…&t=…&v=…": the
// coin's currency id, the receiving address and the amount in the coin's smallest
// unit (lowercase hex).
class ShareData {
public:
    // `wid` without "0x", left-padded with "0" to 12; `t` without "0x", left-padded
    // to 20 (platform) or 40 (Ethereum) hex digits, any other chain's address as it
    // is; `v` the amount (0 when absent) in lowercase hex.
    static ShareData instance(const QString& currencyId, const QString& address,
                              std::optional<ruv_web3::BigInt> value = std::nullopt);
    // From a link's query values; throws std::invalid_argument when "wid" or "t" is
    // missing. A "v" that is no hex number reads as 0.
    static ShareData fromJson(const QVariantMap& map);

    // {"wid", "t", "v"} in this order.
    ruv_web3::OrderedJson toJson() const;

    const QString& wid() const { return _wid; }
    const QString& t() const { return _t; }
    const QString& v() const { return _v; }

    // The amount `v` names, in the smallest unit.
    ruv_web3::BigInt amount() const;
    // The amount in whole coins as plain decimal text at the coin's full precision
    // ("1.5", "0.000000000000000001"); no grouping, no exponent.
    QString amountText(int decimals) const;

    // The link on the wallet site host (with or without a scheme; https when none).
    QUrl toUrl(const QString& walletSite) const;

private:
    ShareData(QString wid, QString t, QString v) : _wid(std::move(wid)), _t(std::move(t)), _v(std::move(v)) {}
    QString _wid;
    QString _t;
    QString _v;
};

namespace send_flow {

// The most hex digits of a link's amount (a 256-bit number).
constexpr int kMaxLinkAmountDigits = 64;

// A share link or a payment link, as the link dispatch reads it.
struct PaymentLink {
    // Share links: as ShareData reads them ("wid" and "t" padded). Payment links:
    // as given, under the short or long name ("wid"/"walletId", "t"/"to"), "0x"
    // when absent.
    QString currencyId;
    QString recipient;
    ruv_web3::BigInt value; // see linkAmount
};

// The host of a site setting: a URL's host, or the setting itself in lower case.
QString siteHost(const QString& site);
// A link's amount: at most 64 hex digits, one "0x" allowed; anything else is 0.
ruv_web3::BigInt linkAmount(QString text);
// A share link, "http(s)://<walletHost>/share?wid=…&t=…&v=…", or a payment link,
// "ruvelant://transaction?…" or "ruvelant://contract?…" (form encoded: "+" is a
// blank). None for any other URI; throws std::invalid_argument for a share link
// without "wid" or "t".
std::optional<PaymentLink> readPaymentLink(const QUrl& uri, const QString& walletHost);
// The recipient a link hands the send sheet: platform and Ethereum addresses
// with one "0x", any other as given.
QString linkRecipient(const QString& currencyId, const QString& recipient);
// The one share or payment link in a text with blanks, words and a sentence's
// punctuation around it (the wallet's own share text, a link in a message).
// None when the text holds no link or several.
std::optional<QString> linkInText(const QString& text, const QString& walletHost);

// What a share link read for a send sheet gives.
struct ShareLinkFill {
    QString recipient;  // "0x" + t for the platform and Ethereum, t for Bitcoin
    QString amountText; // plain decimal whole coins at `decimals`
};

// Reads the one share or payment link in a text (see linkInText) as the link
// dispatch reads it, for the sheet of `currencyId` whose amounts have `decimals`.
// None when the text holds no link or several, or the link names another coin.
std::optional<ShareLinkFill> readShareLink(const QString& text, const QString& walletSite,
                                           const QString& currencyId, int decimals);

} // namespace send_flow
