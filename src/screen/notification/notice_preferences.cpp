/*
 * Keeps the dismissal day in QSettings as "yyyyMMdd" text and compares it as a number, which
 * orders dates correctly: 20240131 is less than 20240201.
 */
#include "screen/notification/notice_preferences.h"

#include <QSettings>

namespace {
// Text that is not a whole number gives 0.
qint64 dateNumber(const QString& text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? n : 0;
}
} // namespace

void NoticePreferences::doNotShowMeToday()
{
    QSettings().setValue(kKey, QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

bool NoticePreferences::dismissedOn(const QDate& today)
{
    const qint64 todayNumber = dateNumber(today.toString(QStringLiteral("yyyyMMdd")));
    const qint64 stored = dateNumber(QSettings().value(kKey, QStringLiteral("0")).toString());
    return stored >= todayNumber;
}
