#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "config/network_type.h"
#include "database/database.h"

// The last known amounts of one keystore and coin, in whole coin units; `body` is
// the chain's or API's answer they were taken from.
struct BalanceData : RowRecord<BalanceData> {
    QString pubHash;
    QString currencyId;
    std::optional<double> balance;
    std::optional<double> unconfirmedBalance;
    std::optional<double> lockBalance;
    std::optional<double> chargeBalance;
    QString body;

    static constexpr const char* recordName = "BalanceData";
    static constexpr auto fields()
    {
        return std::make_tuple(
            field("pub_hash", "pubHash", &BalanceData::pubHash, "NOT NULL"),
            field("currency_id", "currencyId", &BalanceData::currencyId, "NOT NULL"),
            field("balance", "balance", &BalanceData::balance, "DEFAULT 0"),
            field("unconfirmed_balance", "unconfirmedBalance", &BalanceData::unconfirmedBalance, "DEFAULT 0"),
            field("lock_balance", "lockBalance", &BalanceData::lockBalance, "DEFAULT 0"),
            field("charge_balance", "chargeBalance", &BalanceData::chargeBalance, "DEFAULT 0"),
            field("body", "body", &BalanceData::body, "NOT NULL"));
    }
    static const TableSchema& schema();
    bool operator==(const BalanceData&) const = default;
};

// One transaction of one keystore and coin. `status` 1 means it succeeded, any
// other value that it failed; `address`, `recipient` and `data` carry no "0x".
struct HistoryData : RowRecord<HistoryData> {
    QString pubHash;
    QString currencyId;
    QString txId;
    std::optional<qint64> status;
    QString address;
    std::optional<QString> recipient;
    std::optional<double> amount;
    std::optional<double> fee;
    QDateTime txDt;
    std::optional<QString> data;
    QString body;

    static constexpr const char* recordName = "HistoryData";
    static constexpr auto fields()
    {
        return std::make_tuple(field("pub_hash", "pubHash", &HistoryData::pubHash, "NOT NULL"),
                               field("currency_id", "currencyId", &HistoryData::currencyId, "NOT NULL"),
                               field("tx_id", "txId", &HistoryData::txId, "NOT NULL"),
                               field("status", "status", &HistoryData::status, "DEFAULT 1"),
                               field("address", "address", &HistoryData::address, "NOT NULL"),
                               field("recipient", "recipient", &HistoryData::recipient),
                               field("amount", "amount", &HistoryData::amount, "DEFAULT 0"),
                               field("fee", "fee", &HistoryData::fee, "DEFAULT 0"),
                               field("tx_dt", "txDt", &HistoryData::txDt, "NOT NULL"),
                               field("data", "data", &HistoryData::data),
                               field("body", "body", &HistoryData::body, "NOT NULL"));
    }
    static const TableSchema& schema();
    bool operator==(const HistoryData&) const = default;
};

// A login session that an outside service opened through mutual authentication;
// `timestamp` is the session's end. A session is one service's: the key is the
// service's RuvID with the session id the service chose.
struct SessionData : RowRecord<SessionData> {
    QString sessionId;
    std::optional<QString> pubHash;
    std::optional<QString> ruvId;
    std::optional<QString> token;
    std::optional<QString> serviceRuvId;
    std::optional<QString> scopeUrl;
    std::optional<QDateTime> timestamp;

    static constexpr const char* recordName = "SessionData";
    static constexpr auto fields()
    {
        return std::make_tuple(
            field("session_id", "sessionId", &SessionData::sessionId, "NOT NULL"),
            field("pub_hash", "pubHash", &SessionData::pubHash),
            field("ruv_id", "ruvId", &SessionData::ruvId), field("token", "token", &SessionData::token),
            field("service_ruv_id", "serviceRuvId", &SessionData::serviceRuvId, "NOT NULL DEFAULT ''"),
            field("scope_url", "scopeUrl", &SessionData::scopeUrl),
            field("timestamp", "timestamp", &SessionData::timestamp));
    }
    static const TableSchema& schema();
    bool operator==(const SessionData&) const = default;
};

// What AddressBookData::copyWith replaces; a field left unset is copied.
struct AddressBookChanges {
    std::optional<QString> name;
    std::optional<qint64> useCount;
    std::optional<qint64> favorite;
    std::optional<QString> body;
};

// A recipient the user has sent to, per chain coin id ("000000000001",
// "010000000002", "020000000003"); `body` holds {"raw", "hash"} of the last send.
struct AddressBookData : RowRecord<AddressBookData> {
    QString netCcyId;
    QString recipient;
    QString name;
    std::optional<qint64> useCount;
    QDateTime updateDt;
    std::optional<qint64> favorite;
    QString body;

    static constexpr const char* recordName = "AddressBookData";
    static constexpr auto fields()
    {
        return std::make_tuple(field("net_ccy_id", "netCcyId", &AddressBookData::netCcyId, "NOT NULL"),
                               field("recipient", "recipient", &AddressBookData::recipient, "NOT NULL"),
                               field("name", "name", &AddressBookData::name, "NOT NULL DEFAULT ''"),
                               field("use_count", "useCount", &AddressBookData::useCount, "DEFAULT 0"),
                               field("update_dt", "updateDt", &AddressBookData::updateDt, "NOT NULL"),
                               field("favorite", "favorite", &AddressBookData::favorite, "DEFAULT 0"),
                               field("body", "body", &AddressBookData::body, "NOT NULL"));
    }
    static const TableSchema& schema();
    bool operator==(const AddressBookData&) const = default;

    // The same chain and recipient with the given update time and the given
    // changes; every other field is copied.
    AddressBookData copyWith(const QDateTime& updateDt, const AddressBookChanges& changes = {}) const;
};

// A send of one keystore and coin whose push ended without a clear answer while
// the chain did not know it yet: it may still arrive. `txId` is its own hash;
// `nonce` the account's nonce it used (platform and Ethereum) and `inputs` the
// outputs it spends, "<txid>:<index>" joined by "," (Bitcoin). The next send of
// the coin asks the chain about it first; the row goes once the chain settled it.
struct UnsettledSendData : RowRecord<UnsettledSendData> {
    QString pubHash;
    QString currencyId;
    QString txId;
    QString recipient;
    std::optional<QString> nonce;
    std::optional<QString> inputs;
    std::optional<double> amount;
    QDateTime txDt;

    static constexpr const char* recordName = "UnsettledSendData";
    static constexpr auto fields()
    {
        return std::make_tuple(field("pub_hash", "pubHash", &UnsettledSendData::pubHash, "NOT NULL"),
                               field("currency_id", "currencyId", &UnsettledSendData::currencyId, "NOT NULL"),
                               field("tx_id", "txId", &UnsettledSendData::txId, "NOT NULL"),
                               field("recipient", "recipient", &UnsettledSendData::recipient, "NOT NULL"),
                               field("nonce", "nonce", &UnsettledSendData::nonce),
                               field("inputs", "inputs", &UnsettledSendData::inputs),
                               field("amount", "amount", &UnsettledSendData::amount),
                               field("tx_dt", "txDt", &UnsettledSendData::txDt, "NOT NULL"));
    }
    static const TableSchema& schema();
    bool operator==(const UnsettledSendData&) const = default;
};

// What the wallet learns about the user's own accounts and contacts, for one
// network: balances, histories, login sessions and the address book, in the file
// "<network text>_pdb.db". Schema version 3; a version-1 file gains the address
// book when opened, a file of version 1 or 2 gets the session table keyed by
// service and session id (its rows kept), and the table of unsettled sends is
// made at every opening when missing (files stay readable by every version); a file of a newer version than
// this program knows is refused (SchemaVersionException) and left unchanged.
class PersonalizeDb : public Database {
public:
    // Opens lazily. Without a network, the network current at the first statement
    // names the file; without a directory, the application-support directory holds it.
    explicit PersonalizeDb(std::optional<Network> network = std::nullopt,
                           const QString& directory = QString());

    Table<BalanceData> balance() const { return {}; }
    Table<HistoryData> history() const { return {}; }
    Table<SessionData> session() const { return {}; }
    Table<AddressBookData> addressBook() const { return {}; }
    Table<UnsettledSendData> unsettledSend() const { return {}; }

    Query<BalanceData> findBalanceByPubHashWithCurrencyId(const QString& pubHash,
                                                          const QString& currencyId) const;
    // The newest `limit` rows of a keystore and coin, newest first.
    Query<HistoryData> findHistories(const QString& pubHash, const QString& currencyId, qint64 limit) const;
    Query<HistoryData> findHistory(const QString& pubHash, const QString& currencyId,
                                   const QString& txId) const;
    Query<BalanceData> allBalance() const;

    // The first row with this session id, whichever service made it.
    Query<SessionData> findSession(const QString& sessionId) const;
    // Every service's row with this session id.
    Query<SessionData> findSessions(const QString& sessionId) const;
    // The one row of this service and session id.
    Query<SessionData> findServiceSession(const QString& serviceRuvId, const QString& sessionId) const;
    // The unsettled send of a keystore and coin, if any.
    Query<UnsettledSendData> findUnsettledSend(const QString& pubHash, const QString& currencyId) const;
    Query<AddressBookData> findAddress(const QString& netCcyId, const QString& recipient) const;
    // Address-book lists: newest update first, at most 100 rows. The find* forms
    // hold the favourites only; RUV, ETH and BTC hold one chain's entries.
    Query<AddressBookData> findAddresses() const;
    Query<AddressBookData> allAddresses() const;
    Query<AddressBookData> findRUVAddresses() const;
    Query<AddressBookData> allRUVAddresses() const;
    Query<AddressBookData> findETHAddresses() const;
    Query<AddressBookData> allETHAddresses() const;
    Query<AddressBookData> findBTCAddresses() const;
    Query<AddressBookData> allBTCAddresses() const;

    // Records a successful send to `recipient` under the chain coin id
    // `netCcyId`: a new entry is named "no_name" with favourite 0; an existing one
    // keeps its name and flag. The use count goes up by one, the update time
    // becomes now and the body {"raw", "hash"} of this send. Yields whether the
    // upsert reported a row.
    QCoro::Task<bool> recordRecipient(const QString& netCcyId, const QString& recipient,
                                      const QString& rawTransaction, const QString& transactionHash);
};
