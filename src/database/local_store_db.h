#pragma once

#include <QString>
#include <QStringList>

#include "database/database.h"

// The path of "local_channel.db" in the application-support directory (or in
// `directory` when given). It neither creates nor opens the file; the engines'
// deliver watch polls this path.
QString getLocalStoreFile(const QString& directory = QString());

// Named texts shared by the two engines of the running application through the
// file "local_channel.db": the pending deep link ("deliverScheme") and the push
// token ("pushToken"). Each engine opens the file through its own LocalStoreDb;
// a write through one connection is not announced to watches on the other.
// Both connections wait for each other's locks (busy time-out) instead of failing.
class LocalStoreDb : public Database {
public:
    explicit LocalStoreDb(const QString& directory = QString());

    // How long a statement waits for the other connection's lock.
    static constexpr int busyTimeoutMs = 5000;

    static const TableSchema& localStore();

    // Consumed with getSingleOrNull(): the stored text, or none.
    Query<QString> getDeliverScheme() const;
    // Yields the row id of the inserted row.
    QCoro::Task<qint64> setDeliverScheme(const QString& value);
    // Yields the number of rows removed, 0 or 1.
    QCoro::Task<qint64> deleteDeliverScheme();
    // Reads and removes the pending link in one statement, so the value removed is
    // the value delivered: a newer link the other engine writes after it stays (a
    // read followed by a delete of the key could remove a link it never read).
    // Consumed with getSingleOrNull(): the link, or none.
    Query<QString> takeDeliverScheme();
    Query<QString> getPushToken() const;

    // A damaged local store file is moved aside and made anew (it holds only a
    // pending link and the push token); each time, a line goes to the console and
    // the moved file's name is kept here, process-wide, until the window takes it
    // to tell the user.
    static QStringList takeRecoveredFiles();
    QCoro::Task<qint64> setPushToken(const QString& value);

private:
    Query<QString> storeValue(QString sql) const;
};
