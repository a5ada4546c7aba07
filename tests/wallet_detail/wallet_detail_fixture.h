/*
 * Keeps the stored rows, coins and keystore consistent with one another, so that a test can
 * compare what a model shows with the constant it was built from. The keystore and coin builders
 * write JSON first and pass it through the fromJson() parsers, which are thereby exercised too.
 * historyRow() fills a whole row from defaults, and a test overrides just the fields it is about.
 */
#pragma once

// Keystore, coins and stored history rows of every chain for the wallet detail's
// tests, and a detail model on fresh databases.

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "data/coin_service_info.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "widget/localization/app_localization.h"

namespace wallet_detail_test {

inline const QString kPubHash = QStringLiteral("ph1");
// The 20 digits are the citizen id in 16 and the account number in 4: this is citizen 12, account
// 1 of keystoreJson(), so the two have to change together. The heading 0x is cut with mid(2) where
// a history row is stored.
inline const QString kRuvId = QStringLiteral("0x00000000000000120001");
inline const QString kOtherRuvId = QStringLiteral("0x00000000000000130002");
inline const QString kEth = QStringLiteral("0x00000000000000000000000000000000000000aa");
inline const QString kOtherEth = QStringLiteral("0x00000000000000000000000000000000000000bb");
inline const QString kBtcMain = QStringLiteral("1BoatSLRHtKNngkdXEeobR76b53LETtpyT");
inline const QString kBtcOther = QStringLiteral("1A1zP1eP5QGefi2DMPTfTL5SLmv7DivfNa");
// Has no 0x, as the contract field of a coin carries it; tests add the heading where they expect
// one.
inline const QString kTokenContract = QStringLiteral("00000000000000990001");
inline const QString kErcContract = QStringLiteral("00000000000000000000000000000000000000cc");

inline QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QJsonObject keystoreJson()
{
    return QJsonObject{{"pubHash", kPubHash},
                       {"name", "Main wallet"},
                       {"ruvId", QJsonObject{{"citizenId", "12"}, {"accountNum", 1}}},
                       {"ethereum", QJsonObject{{"address", kEth}}},
                       {"bitcoin", QJsonObject{{"address", kBtcMain}}}};
}

inline ruv_keystore::Keystore keystore()
{
    return ruv_keystore::Keystore::fromJson(keystoreJson());
}

inline QJsonObject coinJson(const QString& currencyId, const QString& symbol, const QString& type,
                            const QString& contract = {}, const QString& name = {})
{
    // A missing name falls back to the symbol. The marketcap is the symbol in lower case, so RUV
    // is priced by the exchange ratio row whose marketCapId is ruv.
    QJsonObject coin{{"currencyId", currencyId},
                     {"dapp_symbol", symbol},
                     {"dapp_type", type},
                     {"contract", contract},
                     {"name", name.isEmpty() ? symbol : name},
                     {"marketcap", symbol.toLower()}};
    return coin;
}

inline CoinServiceInfo coin(const QJsonObject& json)
{
    return CoinServiceInfo::fromJson(json);
}
inline CoinServiceInfo ruvCoin()
{
    return coin(coinJson("000000000001", "RUV", "RUV", {}, "Ruvelant"));
}
inline CoinServiceInfo tokenCoin()
{
    return coin(coinJson("000000000010", "QTT", "RUV", kTokenContract, "Test Token"));
}
inline CoinServiceInfo etherCoin()
{
    return coin(coinJson("010000000002", "ETH", "ETH", {}, "Ether"));
}
inline CoinServiceInfo ercCoin()
{
    return coin(coinJson("010000000003", "ERUV", "ETH", kErcContract, "Ruvelant ERC"));
}
inline CoinServiceInfo bitcoinCoin()
{
    return coin(coinJson("020000000003", "BTC", "BTC", {}, "Bitcoin"));
}

inline QDateTime utc(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate).toUTC();
}

// A row as the history synchronisation stores it.
inline HistoryData historyRow(const QString& currencyId, const QString& txId, const QString& address,
                              std::optional<QString> recipient, double amount, double fee,
                              std::optional<qint64> status = 1, std::optional<QString> data = QString(),
                              const QString& body = QStringLiteral("{}"),
                              const QDateTime& txDt = utc(QStringLiteral("2021-01-01T00:00:00Z")))
{
    // By default data holds an empty string, which is not the same as an absent value;
    // std::nullopt has to be passed for that. The default time is equal for all rows, so a test
    // that depends on their order passes its own.
    HistoryData row;
    row.pubHash = kPubHash;
    row.currencyId = currencyId;
    row.txId = txId;
    row.status = status;
    row.address = address;
    row.recipient = std::move(recipient);
    row.amount = amount;
    row.fee = fee;
    row.txDt = txDt;
    row.data = std::move(data);
    row.body = body;
    return row;
}

// The English catalog, as the texts of the tests are written in it.
inline void useEnglish()
{
    // The catalog is one instance for the process, so a language left behind by one test would
    // reach the next.
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
}

inline QString ramFolderTemplate()
{
    // On Linux /dev/shm lies in memory, which keeps the databases off the disk; elsewhere the temp
    // folder serves. QTemporaryDir replaces the six X with a unique suffix.
    const QDir shm(QStringLiteral("/dev/shm"));
    return (shm.exists() ? shm : QDir::temp()).filePath(QStringLiteral("pexlo-detail-test-XXXXXX"));
}

} // namespace wallet_detail_test
