#pragma once

#include <QDate>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The preference "do_not_show_me_today": the local date ("yyyyMMdd") up to which
// the notice popups stay away.
class NoticePreferences : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static inline const QString kKey = QStringLiteral("do_not_show_me_today");

    using QObject::QObject;

    // Stores today's date.
    Q_INVOKABLE static void doNotShowMeToday();
    // The popups stay away on `today` when the stored date is today or later; an
    // absent or unreadable preference counts as 0, so they show.
    static bool dismissedOn(const QDate& today);
};
