#pragma once

#include <exception>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QString>

// The mark on stored figures that a refresh could not renew, in the user's
// words: "Updated 10:42 — couldn't refresh" (with the date when the figures are
// older than today), "Couldn't refresh" when their time is unknown, and the full
// disk named when that is why.
QString refreshFailedNote(const std::optional<QDateTime>& updatedAt, bool diskFull,
                          const QDateTime& now = QDateTime::currentDateTime());

// The marks a failed refresh leaves: one on the rows of each coin it could not
// read (BalancesNotRefreshed, by currency id, each with its chain's last good
// time), or one for all the figures (`whole`, at `updatedAt`) for any other
// failure.
struct RefreshNotes {
    QString whole;
    QHash<QString, QString> coins;
};
RefreshNotes refreshFailedNotes(std::exception_ptr failure, const std::optional<QDateTime>& updatedAt,
                                const QDateTime& now = QDateTime::currentDateTime());
