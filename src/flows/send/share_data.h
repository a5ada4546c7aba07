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
    // The payload of a link on the wallet site (http or https, path beginning with
    // "/share"); none for any other text.
    static std::optional<ShareData> fromUrl(const QString& text, const QString& walletSite);
    // The payload of a payment link, "ruvelant://transaction?wid=…&t=…&v=…" (or
    // "ruvelant://contract"; "walletId", "to" and "value" name the same), as the
    // link dispatch reads it: a missing value is "0x" (an amount, 0); none for any
    // other text.
    static std::optional<ShareData> fromPaymentLink(const QString& text);

private:
    ShareData(QString wid, QString t, QString v) : _wid(std::move(wid)), _t(std::move(t)), _v(std::move(v)) {}
    QString _wid;
    QString _t;
    QString _v;
};

namespace send_flow {

// What a share link read for a send sheet gives.
struct ShareLinkFill {
    QString recipient;  // "0x" + t for the platform and Ethereum, t for Bitcoin
    QString amountText; // plain decimal whole coins at `decimals`
};

// Reads a share link or a payment link for the sheet of `currencyId` whose
// amounts have `decimals`. None when the text is neither, or names another coin.
std::optional<ShareLinkFill> readShareLink(const QString& text, const QString& walletSite,
                                           const QString& currencyId, int decimals);

} // namespace send_flow
