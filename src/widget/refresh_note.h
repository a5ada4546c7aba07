#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

// The mark on stored figures that a refresh could not renew, in the user's
// words: "Updated 10:42 — couldn't refresh" (with the date when the figures are
// older than today), "Couldn't refresh" when their time is unknown, and the full
// disk named when that is why.
QString refreshFailedNote(const std::optional<QDateTime>& updatedAt, bool diskFull,
                          const QDateTime& now = QDateTime::currentDateTime());
