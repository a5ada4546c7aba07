#include "widget/refresh_note.h"

#include <QLocale>

#include "database/disk_space.h"
#include "widget/localization/app_localization.h"

QString refreshFailedNote(const std::optional<QDateTime>& updatedAt, bool diskFull, const QDateTime& now)
{
    QString note;
    if (updatedAt && updatedAt->isValid()) {
        const QDateTime local = updatedAt->toLocalTime();
        const QString time = local.date() == now.toLocalTime().date()
                                 ? local.toString(QStringLiteral("HH:mm"))
                                 : QLocale().toString(local, QLocale::ShortFormat);
        note = AppLocalization::tr(QStringLiteral("wallet_refresh_failed"))
                   .replace(QStringLiteral("{time}"), time);
    } else {
        note = AppLocalization::tr(QStringLiteral("wallet_refresh_failed_unknown_time"));
    }
    if (diskFull)
        note +=
            QStringLiteral(" (") + AppLocalization::tr(disk_space::kNotEnoughDiskSpace) + QLatin1Char(')');
    return note;
}
