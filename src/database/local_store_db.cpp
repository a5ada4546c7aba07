#include "database/local_store_db.h"

#include <mutex>

#include <QDir>
#include <QStandardPaths>

#include "utils/console.h"

QString getLocalStoreFile(const QString& directory)
{
    QString dir = directory;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        throw DatabaseException(QStringLiteral("no application-support directory"));
    return QDir(dir).filePath(QStringLiteral("local_channel.db"));
}

const TableSchema& LocalStoreDb::localStore()
{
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
    return customSelect<QString>(std::move(sql), {}, {localStore().name}, [](const SqlRow& row) {
        const QVariant value = row.value(QStringLiteral("store_value"));
        if (value.isNull())
            throw InvalidDataException(QStringLiteral("local_store.store_value holds NULL"));
        return value.toString();
    });
}

Query<QString> LocalStoreDb::getDeliverScheme() const
{
    return storeValue(
        QStringLiteral("SELECT store_value FROM local_store WHERE store_key = 'deliverScheme' LIMIT 1"));
}

QCoro::Task<qint64> LocalStoreDb::setDeliverScheme(const QString& value)
{
    return customInsert(
        QStringLiteral(
            "INSERT OR REPLACE INTO local_store(store_key, store_value) VALUES ('deliverScheme', ?)"),
        {value}, {localStore().name});
}

QCoro::Task<qint64> LocalStoreDb::deleteDeliverScheme()
{
    return customUpdate(QStringLiteral("DELETE FROM local_store WHERE store_key = 'deliverScheme'"), {},
                        {localStore().name});
}

Query<QString> LocalStoreDb::takeDeliverScheme()
{
    return storeValue(
        QStringLiteral("DELETE FROM local_store WHERE store_key = 'deliverScheme' RETURNING store_value"));
}

Query<QString> LocalStoreDb::getPushToken() const
{
    return storeValue(
        QStringLiteral("SELECT store_value FROM local_store WHERE store_key = 'pushToken' LIMIT 1"));
}

QCoro::Task<qint64> LocalStoreDb::setPushToken(const QString& value)
{
    return customInsert(
        QStringLiteral("INSERT OR REPLACE INTO local_store(store_key, store_value) VALUES ('pushToken', ?)"),
        {value}, {localStore().name});
}
