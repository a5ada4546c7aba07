#pragma once

#include <optional>

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "ruv_web3/utils/big_int.h"

// The payload of a share link: pay coin `wid` to address `t`, optionally the
// amount `v` (smallest unit, lowercase hex). Both writing and reading a link
// normalise the three values here.
class ShareData {
public:
    // The currency id and the address may carry "0x". The currency id is padded
    // with "0" to 12 digits; the address to 20 digits for the platform ("00"), 40
    // for Ethereum ("01") and 50 for any other chain. Longer texts stay whole.
    static ShareData instance(const QString& currencyId, const QString& address,
                              std::optional<ruv_web3::BigInt> value = std::nullopt);
    // Reads the query values of a link. Throws std::invalid_argument when "wid" or
    // "t" is missing; an absent or unreadable "v" is 0.
    static ShareData fromJson(const QVariantMap& map);

    // {"wid", "t", "v"} in this order.
    QList<QPair<QString, QString>> toJson() const;

    // https://<host>/share?wid=…&t=…&v=…
    QUrl link(const QString& host) const;

    const QString& wid() const { return m_wid; }
    const QString& t() const { return m_t; }
    const QString& v() const { return m_v; }

private:
    ShareData(QString wid, QString t, QString v) : m_wid(std::move(wid)), m_t(std::move(t)), m_v(std::move(v))
    {
    }

    QString m_wid;
    QString m_t;
    QString m_v;
};
