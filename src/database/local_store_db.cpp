/*
 * Keeps a few named texts in one key-value table and runs a bounded first-in, first-out queue of
 * links on top of it. The order of the queue lives in the keys themselves: the smallest key is the
 * oldest link, so reading, taking and clearing all share the pendingRows condition. Each queue
 * step that must not be split is a single SQL statement, because another connection may write
 * between two statements. Separately, paths of damaged files that were moved away gather in a
 * process-wide list until takeRecoveredFiles() empties it.
 */
#include "database/local_store_db.h"

#include <mutex>

#include <QDir>
#include <QStandardPaths>

#include "utils/console.h"

QString getLocalStoreFile(const QString& directory)
{
    QString dir = directory;
    // An empty argument means the platform's own data directory; Qt returns an empty path when it
    // can determine none, which ends in the exception below.
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        throw DatabaseException(QStringLiteral("no application-support directory"));
    return QDir(dir).filePath(QStringLiteral("local_channel.db"));
}

const TableSchema& LocalStoreDb::localStore()
{
    // Built once, on the first call, and alive until the program ends, so the pointer that the
    // constructor puts into its table list stays valid.
    static const TableSchema table{
        QStringLiteral("local_store"),
        {
            ColumnSchema{QStringLiteral("store_key"), SqlType::Text, false,
                         QStringLiteral("NOT NULL UNIQUE")},
            ColumnSchema{QStringLiteral("store_value"), SqlType::Text, false, QStringLiteral("NOT NULL")},
        },
        {QStringLiteral("store_key")},
        {QStringLiteral("PRIMARY KEY(store_key)")},
    };
    return table;
}

namespace {

// Guards g_recovered, which belongs to the process and not to one LocalStoreDb.
std::mutex g_recoveredMutex;
QStringList g_recovered;

void recovered(const QString& path, const QString& movedTo)
{
    writeConsoleLine(
        QStringLiteral("[LocalStore] %1 was damaged: kept as %2, and a new one was made").arg(path, movedTo));
    std::lock_guard lock(g_recoveredMutex);
    g_recovered.append(movedTo);
}

} // namespace

QStringList LocalStoreDb::takeRecoveredFiles()
{
    std::lock_guard lock(g_recoveredMutex);
    // Hands out the list and leaves an empty one under the same lock, so each moved file is
    // reported once.
    return std::exchange(g_recovered, {});
}

LocalStoreDb::LocalStoreDb(const QString& directory)
    : Database({
          .path =
              [directory] {
                  return QDir(databaseDirectory(directory)).filePath(QStringLiteral("local_channel.db"));
              },
          .busyTimeoutMs = busyTimeoutMs,
          .schemaVersion = 1,
          .tables = {&localStore()},
          .recoverDamaged = recovered,
      })
{
}

Query<QString> LocalStoreDb::storeValue(QString sql) const
{
    // The statement must yield a column store_value, whether it is a SELECT or a DELETE with
    // RETURNING. NULL is refused because toString() would turn it into an empty text that looks
    // like a stored one.
    return customSelect<QString>(std::move(sql), {}, {localStore().name}, [](const SqlRow& row) {
        const QVariant value = row.value(QStringLiteral("store_value"));
        if (value.isNull())
            throw InvalidDataException(QStringLiteral("local_store.store_value holds NULL"));
        return value.toString();
    });
}

namespace {
// The pending links: the row "deliverScheme" and the rows behind it. The oldest
// has the smallest key ("deliverScheme" sorts before "deliverScheme.<n>", and the
// sequence is written with a fixed number of digits).
const QString pendingRows =
    QStringLiteral("(store_key = 'deliverScheme' OR store_key GLOB 'deliverScheme.[0-9]*')");
} // namespace

Query<QString> LocalStoreDb::getDeliverScheme() const
{
    // With nothing pending, min() gives NULL, which equals no key, so the query has no row.
    return storeValue(QStringLiteral("SELECT store_value FROM local_store WHERE store_key = "
                                     "(SELECT min(store_key) FROM local_store WHERE %1)")
                          .arg(pendingRows));
}

QCoro::Task<qint64> LocalStoreDb::setDeliverScheme(const QString& value)
{
    // Writes the head row without looking at the queue: links waiting in numbered rows stay, and
    // this one sorts before them.
    return customInsert(
        QStringLiteral(
            "INSERT OR REPLACE INTO local_store(store_key, store_value) VALUES ('deliverScheme', ?)"),
        {value}, {localStore().name});
}

QCoro::Task<qint64> LocalStoreDb::queueDeliverScheme(const QString& value)
{
    // One statement: the first link takes the row the previous version reads, the
    // others get the next sequence number; none is written past the bound.
    const qint64 stored = co_await customUpdate(
        QStringLiteral("INSERT INTO local_store(store_key, store_value) "
                       "SELECT CASE WHEN pending = 0 THEN 'deliverScheme' "
                       "ELSE 'deliverScheme.' || substr('000000000' || (last + 1), -10) END, ? "
                       "FROM (SELECT count(*) AS pending, "
                       "coalesce(max(CAST(substr(store_key, 15) AS INTEGER)), 0) AS last "
                       "FROM local_store WHERE %1) "
                       "WHERE pending < ?")
            .arg(pendingRows),
        {value, maxPendingLinks}, {localStore().name});
    // No row was inserted because the bound was reached. The counter's key has no dot and digit
    // after "deliverScheme", so pendingRows does not match it: it is never delivered as a link and
    // takes no place in the queue.
    if (stored == 0)
        co_await customUpdate(
            QStringLiteral(
                "INSERT INTO local_store(store_key, store_value) VALUES ('deliverSchemeRefused', '1') "
                "ON CONFLICT(store_key) DO UPDATE SET "
                "store_value = CAST(CAST(store_value AS INTEGER) + 1 AS TEXT)"),
            {}, {localStore().name});
    co_return stored;
}

QCoro::Task<qint64> LocalStoreDb::deleteDeliverScheme()
{
    // The count of refused links is not a pending row and survives this.
    return customUpdate(QStringLiteral("DELETE FROM local_store WHERE %1").arg(pendingRows), {},
                        {localStore().name});
}

Query<QString> LocalStoreDb::takeDeliverScheme()
{
    // Removes one link per run; the next smallest key is then the oldest.
    return storeValue(QStringLiteral("DELETE FROM local_store WHERE store_key = "
                                     "(SELECT min(store_key) FROM local_store WHERE %1) "
                                     "RETURNING store_value")
                          .arg(pendingRows));
}

QCoro::Task<int> LocalStoreDb::takeRefusedSchemes()
{
    // Deleting the row is the reset: the next refusal inserts it again with '1'. No row means that
    // nothing was refused, and gives 0.
    const auto refused = co_await storeValue(QStringLiteral("DELETE FROM local_store "
                                                            "WHERE store_key = 'deliverSchemeRefused' "
                                                            "RETURNING store_value"))
                             .getSingleOrNull();
    co_return refused ? refused->toInt() : 0;
}

Query<QString> LocalStoreDb::getPushToken() const
{
    return storeValue(
        QStringLiteral("SELECT store_value FROM local_store WHERE store_key = 'pushToken' LIMIT 1"));
}

QCoro::Task<qint64> LocalStoreDb::setPushToken(const QString& value)
{
    // store_key is unique, so the previous token's row is replaced and at most one token exists.
    return customInsert(
        QStringLiteral("INSERT OR REPLACE INTO local_store(store_key, store_value) VALUES ('pushToken', ?)"),
        {value}, {localStore().name});
}
