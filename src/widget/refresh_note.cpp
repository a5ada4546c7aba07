/*
 * Builds the texts that mark figures as out of date after a failed refresh. refreshFailedNotes
 * sorts the failure by its exception type, then fills either the per-coin notes or the single
 * whole note, with refreshFailedNote wording each.
 */
#include "widget/refresh_note.h"

#include <QLocale>

#include "database/disk_space.h"
#include "network/data/balance_update.h"
#include "widget/localization/app_localization.h"

QString refreshFailedNote(const std::optional<QDateTime>& updatedAt, bool diskFull, const QDateTime& now)
{
    QString note;
    if (updatedAt && updatedAt->isValid()) {
        const QDateTime local = updatedAt->toLocalTime();
        // Both days are taken in local time: figures from 23:50 seen at 00:10 show their date,
        // though only 20 minutes old.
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

RefreshNotes refreshFailedNotes(std::exception_ptr failure, const std::optional<QDateTime>& updatedAt,
                                const QDateTime& now)
{
    RefreshNotes notes;
    try {
        // Rethrowing is how the type inside an exception_ptr is reached; the pointer must not be
        // null.
        std::rethrow_exception(failure);
    } catch (const BalancesNotRefreshed& chains) {
        // Each coin brings its own time, so updatedAt is not used on this path.
        for (auto it = chains.lastGood().cbegin(); it != chains.lastGood().cend(); ++it)
            notes.coins.insert(it.key(), refreshFailedNote(it.value(), false, now));
    } catch (...) {
        notes.whole = refreshFailedNote(updatedAt, disk_space::isDiskFull(failure), now);
    }
    return notes;
}
