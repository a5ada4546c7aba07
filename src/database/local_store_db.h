#pragma once

#include <QString>
#include <QStringList>

#include "database/database.h"

// The path of "local_channel.db" in the application-support directory (or in
// `directory` when given). It neither creates nor opens the file; the engines'
// deliver watch polls this path.
QString getLocalStoreFile(const QString& directory = QString());

// Named texts shared by the two engines of the running application through the
// file "local_channel.db": the pending deep links and the push token ("pushToken").
// The oldest pending link is the row "deliverScheme" (the form every version
// reads); links that arrive while it is pending wait behind it in the rows
// "deliverScheme.<sequence>", in order, at most maxPendingLinks in all; the number
// of links refused past that bound is kept in "deliverSchemeRefused". Each engine opens the file through its
// own LocalStoreDb; a write through one connection is not announced to watches on the other. Both connections
// wait for each other's locks (busy time-out) instead of failing.
class LocalStoreDb : public Database {
public:
    explicit LocalStoreDb(const QString& directory = QString());

    // How long a statement waits for the other connection's lock.
    static constexpr int busyTimeoutMs = 5000;

    // The most deep links that wait at each step of their way to the receiver; the
    // newest past it are refused (and the user told), never the first ones.
    static constexpr int maxPendingLinks = 20;

    static const TableSchema& localStore();

    // Consumed with getSingleOrNull(): the oldest pending link, or none.
    Query<QString> getDeliverScheme() const;
    // Sets the row "deliverScheme" (replacing it); yields the row id of the inserted row.
    QCoro::Task<qint64> setDeliverScheme(const QString& value);
    // Puts the link behind the pending ones; yields 1, or 0 when maxPendingLinks
    // are pending already: the link is refused and counted.
    QCoro::Task<qint64> queueDeliverScheme(const QString& value);
    // Removes every pending link; yields the number of rows removed.
    QCoro::Task<qint64> deleteDeliverScheme();
    // Reads and removes the oldest pending link in one statement, so the value
    // removed is the value delivered: a newer link the other engine writes after it
    // stays (a read followed by a delete could remove a link it never read).
    // Consumed with getSingleOrNull(): the link, or none.
    Query<QString> takeDeliverScheme();
    // How many links were refused since the last call; resets the count.
    QCoro::Task<int> takeRefusedSchemes();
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
