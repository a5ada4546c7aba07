/*
 * Stores balances, transaction history, sessions, the address book and unsettled sends in one file
 * per network. The record types describe their tables through schema(), the constructor registers
 * them, and upgradePersonalize brings older files to the current layout. The find and all methods
 * build queries that return typed rows; the address queries share one order and limit.
 * recordRecipient combines these pieces: it reads an entry, derives a changed copy with copyWith
 * and writes it back.
 */
#include "database/personalize_db.h"

#include <QDir>

#include "ruv_web3/core/ordered_json.h"

const TableSchema& BalanceData::schema()
{
    // The key spans two columns, so it is given as a table constraint: one balance for each pair
    // of pub_hash and currency_id.
    static const TableSchema table = makeTableSchema<BalanceData>(
        QStringLiteral("balance"), {QStringLiteral("pub_hash"), QStringLiteral("currency_id")},
        {QStringLiteral("PRIMARY KEY(pub_hash, currency_id)")});
    return table;
}

const TableSchema& HistoryData::schema()
{
    // tx_id completes the key, so the same transaction can be stored once for each pub_hash and
    // currency_id.
    static const TableSchema table = makeTableSchema<HistoryData>(
        QStringLiteral("history"),
        {QStringLiteral("pub_hash"), QStringLiteral("currency_id"), QStringLiteral("tx_id")},
        {QStringLiteral("PRIMARY KEY(pub_hash, currency_id, tx_id)")});
    return table;
}

const TableSchema& SessionData::schema()
{
    // A session id is unique only within its service; the same id may stand under several
    // services. Files before version 3 are rebuilt to this key in upgradePersonalize.
    static const TableSchema table = makeTableSchema<SessionData>(
        QStringLiteral("session"), {QStringLiteral("service_ruv_id"), QStringLiteral("session_id")},
        {QStringLiteral("PRIMARY KEY(service_ruv_id, session_id)")});
    return table;
}

const TableSchema& AddressBookData::schema()
{
    // The same recipient has a separate entry, with its own name and use count, for each
    // net_ccy_id.
    static const TableSchema table = makeTableSchema<AddressBookData>(
        QStringLiteral("address_book"), {QStringLiteral("net_ccy_id"), QStringLiteral("recipient")},
        {QStringLiteral("PRIMARY KEY(net_ccy_id, recipient)")});
    return table;
}

const TableSchema& UnsettledSendData::schema()
{
    // The key allows at most one unsettled send for each pub_hash and currency_id. This schema's
    // create statement runs from the constructor's index list, not from its table list.
    static const TableSchema table = makeTableSchema<UnsettledSendData>(
        QStringLiteral("unsettled_send"), {QStringLiteral("pub_hash"), QStringLiteral("currency_id")},
        {QStringLiteral("PRIMARY KEY(pub_hash, currency_id)")});
    return table;
}

AddressBookData AddressBookData::copyWith(const QDateTime& newUpdateDt,
                                          const AddressBookChanges& changes) const
{
    // Works on a copy, so this entry stays unchanged. A change left unset keeps the stored value,
    // while the update time is replaced in every case, which moves the entry to the front of the
    // address lists once it is written.
    AddressBookData copy = *this;
    copy.updateDt = newUpdateDt;
    if (changes.name)
        copy.name = *changes.name;
    if (changes.useCount)
        copy.useCount = changes.useCount;
    if (changes.favorite)
        copy.favorite = changes.favorite;
    if (changes.body)
        copy.body = *changes.body;
    return copy;
}

namespace {
// Raising this number needs a matching step in upgradePersonalize for files of the earlier
// versions.
constexpr int personalizeVersion = 3;

// Version 1 files lack the address book. A file of a later version than this
// program knows may hold a schema it would damage: refuse it.
void upgradePersonalize(SqliteConnection& connection, int from, int to)
{
    // Checked before the first statement, so a newer file is refused without being altered.
    if (from > to)
        throw SchemaVersionException(
            QStringLiteral("the personalize database has schema version %1, newer than this program's %2")
                .arg(from)
                .arg(to));
    // The steps build on each other: a version 1 file gets the address book here and then the
    // session rebuild below, a version 2 file only the rebuild.
    if (from == 1)
        connection.execute(AddressBookData::schema().createStatement());
    if (from <= 2) {
        // The session table was keyed by session id alone; rows keep their values.
        connection.execute(QStringLiteral("ALTER TABLE session RENAME TO session_old"));
        // SQLite cannot change the primary key of an existing table, so the rows move to a new
        // one. The rename has to come first, because both tables bear the name "session".
        connection.execute(SessionData::schema().createStatement());
        // service_ruv_id is now part of the key and is compared with "=", which never matches
        // NULL; a missing one becomes the empty text so that the row can still be found.
        connection.execute(QStringLiteral(
            "INSERT OR REPLACE INTO session (session_id, pub_hash, ruv_id, token, service_ruv_id, scope_url, "
            "timestamp) SELECT session_id, pub_hash, ruv_id, token, COALESCE(service_ruv_id, ''), scope_url, "
            "timestamp FROM session_old"));
        // Dropped only after the copy, since until then it holds the sole copy of the sessions.
        connection.execute(QStringLiteral("DROP TABLE session_old"));
    }
}

// Appended to complete statements, hence the leading space. The lists show the most recently
// updated entries first and end at 100, so "all" in a method name means no favorite filter, not an
// unlimited result.
const QString addressOrder = QStringLiteral(" ORDER BY update_dt DESC LIMIT 100");
} // namespace

PersonalizeDb::PersonalizeDb(std::optional<Network> network, const QString& directory)
    : Database({
          .path =
              [network, directory] {
                  // Runs when the path is asked for, so without an explicit network the one
                  // current at that moment names the file. The "::" is needed because the captured
                  // variable hides the function of the same name.
                  const QString name = networkText(network.value_or(::network())) + QStringLiteral("_pdb.db");
                  return QDir(databaseDirectory(directory)).filePath(name);
              },
          .writeAheadLog = true,
          .schemaVersion = personalizeVersion,
          .tables = {&BalanceData::schema(), &HistoryData::schema(), &SessionData::schema(),
                     &AddressBookData::schema()},
          .upgrade = upgradePersonalize,
          // The newest rows of a keystore's coin without reading its older ones.
          // The unsettled sends' table is made beside them, as an index is: a
          // file with it keeps its version and stays readable by every program.
          .indexes =
              {QStringLiteral(
                   "CREATE INDEX IF NOT EXISTS history_by_time ON history (pub_hash, currency_id, tx_dt)"),
               UnsettledSendData::schema().createStatement()},
          .emptyFileIsDamaged = true,
      })
{
}

Query<BalanceData> PersonalizeDb::findBalanceByPubHashWithCurrencyId(const QString& pubHash,
                                                                     const QString& currencyId) const
{
    return selectRows<BalanceData>(
        QStringLiteral("SELECT * FROM balance WHERE pub_hash =? AND currency_id =? LIMIT 1"),
        {pubHash, currencyId});
}

Query<HistoryData> PersonalizeDb::findHistories(const QString& pubHash, const QString& currencyId,
                                                qint64 limit) const
{
    // The two equalities and the sort on tx_dt follow the column order of the index
    // history_by_time, so SQLite can stop after the newest rows. A limit of 0 gives no rows;
    // SQLite takes a negative one as no limit.
    return selectRows<HistoryData>(
        QStringLiteral(
            "SELECT * FROM history WHERE pub_hash = ? AND currency_id = ? ORDER BY tx_dt DESC LIMIT ?"),
        {pubHash, currencyId, limit});
}

Query<HistoryData> PersonalizeDb::findHistory(const QString& pubHash, const QString& currencyId,
                                              const QString& txId) const
{
    // All three key columns are given, so at most one row matches.
    return selectRows<HistoryData>(
        QStringLiteral("SELECT * FROM history WHERE pub_hash = ? AND currency_id = ? AND tx_id = ? LIMIT 1"),
        {pubHash, currencyId, txId});
}

Query<BalanceData> PersonalizeDb::allBalance() const
{
    return selectRows<BalanceData>(QStringLiteral("SELECT * FROM balance"));
}

Query<SessionData> PersonalizeDb::findSession(const QString& sessionId) const
{
    // session_id alone is not the key. If several services hold the same id, which row comes back
    // is unspecified; callers that know the service use findServiceSession, and findSessions
    // yields them all.
    return selectRows<SessionData>(QStringLiteral("SELECT * FROM session WHERE session_id = ? LIMIT 1"),
                                   {sessionId});
}

Query<SessionData> PersonalizeDb::findSessions(const QString& sessionId) const
{
    return selectRows<SessionData>(QStringLiteral("SELECT * FROM session WHERE session_id = ?"), {sessionId});
}

Query<SessionData> PersonalizeDb::findServiceSession(const QString& serviceRuvId,
                                                     const QString& sessionId) const
{
    return selectRows<SessionData>(
        QStringLiteral("SELECT * FROM session WHERE service_ruv_id = ? AND session_id = ? LIMIT 1"),
        {serviceRuvId, sessionId});
}

Query<UnsettledSendData> PersonalizeDb::findUnsettledSend(const QString& pubHash,
                                                          const QString& currencyId) const
{
    return selectRows<UnsettledSendData>(
        QStringLiteral("SELECT * FROM unsettled_send WHERE pub_hash = ? AND currency_id = ? LIMIT 1"),
        {pubHash, currencyId});
}

Query<AddressBookData> PersonalizeDb::findAddress(const QString& netCcyId, const QString& recipient) const
{
    return selectRows<AddressBookData>(
        QStringLiteral("SELECT * FROM address_book WHERE net_ccy_id = ? AND recipient = ? LIMIT 1"),
        {netCcyId, recipient});
}

Query<AddressBookData> PersonalizeDb::findAddresses() const
{
    // Favorites are stored as the integer 1; entries with 0 or NULL are left out.
    return selectRows<AddressBookData>(
        QStringLiteral("SELECT * FROM address_book WHERE favorite = ?") + addressOrder, {qint64(1)});
}

Query<AddressBookData> PersonalizeDb::allAddresses() const
{
    return selectRows<AddressBookData>(QStringLiteral("SELECT * FROM address_book") + addressOrder);
}

Query<AddressBookData> PersonalizeDb::findRUVAddresses() const
{
    // The kind of address is read from the first two characters of net_ccy_id: '00' here, '01' and
    // '02' in the methods below. Each kind has a find method for favorites and an all method
    // without that filter.
    return selectRows<AddressBookData>(
        QStringLiteral("SELECT * FROM address_book WHERE net_ccy_id LIKE '00%' AND favorite = ?") +
            addressOrder,
        {qint64(1)});
}

Query<AddressBookData> PersonalizeDb::allRUVAddresses() const
{
    return selectRows<AddressBookData>(
        QStringLiteral("SELECT * FROM address_book WHERE net_ccy_id LIKE '00%'") + addressOrder);
}

Query<AddressBookData> PersonalizeDb::findETHAddresses() const
{
    return selectRows<AddressBookData>(
        QStringLiteral("SELECT * FROM address_book WHERE net_ccy_id LIKE '01%' AND favorite = ?") +
            addressOrder,
        {qint64(1)});
}

Query<AddressBookData> PersonalizeDb::allETHAddresses() const
{
    return selectRows<AddressBookData>(
        QStringLiteral("SELECT * FROM address_book WHERE net_ccy_id LIKE '01%'") + addressOrder);
}

Query<AddressBookData> PersonalizeDb::findBTCAddresses() const
{
    return selectRows<AddressBookData>(
        QStringLiteral("SELECT * FROM address_book WHERE net_ccy_id LIKE '02%' AND favorite = ?") +
            addressOrder,
        {qint64(1)});
}

Query<AddressBookData> PersonalizeDb::allBTCAddresses() const
{
    return selectRows<AddressBookData>(
        QStringLiteral("SELECT * FROM address_book WHERE net_ccy_id LIKE '02%'") + addressOrder);
}

// Counts one more use of a recipient and remembers the latest transaction sent to it. The
// parameters are references that are read again after the first co_await, so the caller must keep
// the strings alive until the task has finished.
QCoro::Task<bool> PersonalizeDb::recordRecipient(const QString& netCcyId, const QString& recipient,
                                                 const QString& rawTransaction,
                                                 const QString& transactionHash)
{
    const QDateTime now = QDateTime::currentDateTime();
    const std::optional<AddressBookData> stored = co_await findAddress(netCcyId, recipient).getSingleOrNull();
    // A recipient not yet stored starts from this entry with a count of 0; a stored one keeps its
    // name and favorite mark.
    const AddressBookData entry = stored.value_or(AddressBookData{
        .netCcyId = netCcyId,
        .recipient = recipient,
        .name = QStringLiteral("no_name"),
        .useCount = 0,
        .updateDt = now,
        .body = QString(QLatin1String("")),
    });
    // Replaces the whole body, so an entry holds only its last transaction, not a list of them.
    const auto body = ruv_web3::OrderedJson::object({
        {QStringLiteral("raw"), rawTransaction},
        {QStringLiteral("hash"), transactionHash},
    });
    // A new recipient is written with a count of 1, a stored count of 4 becomes 5, and a stored
    // entry without a count is treated as 0.
    const AddressBookData updated =
        entry.copyWith(now, {.useCount = entry.useCount.value_or(0) + 1, .body = body.toJsonText()});
    // co_await binds tighter than ">", so the comparison applies to the awaited number: true when
    // the write yields a positive one.
    co_return co_await insertOnConflictUpdate(addressBook(), updated) > 0;
}
