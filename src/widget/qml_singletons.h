#pragma once

#include <QObject>
#include <QtQml/qqml.h>

#include "flows/app_lock/app_lock_controller.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

class QJSEngine;
class QQmlEngine;

// The module "Pexlo"'s singletons whose objects live outside QML: each engine's
// navigator, overlays, catalogs and app lock, taken from the engine's
// WidgetServices. The engine does not own them.

struct NavigatorSingleton {
    Q_GADGET
    QML_FOREIGN(AppNavigator)
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON
public:
    static AppNavigator* create(QQmlEngine*, QJSEngine*);
};

struct OverlayServiceSingleton {
    Q_GADGET
    QML_FOREIGN(OverlayService)
    QML_NAMED_ELEMENT(OverlayService)
    QML_SINGLETON
public:
    static OverlayService* create(QQmlEngine*, QJSEngine*);
};

struct LocalizationSingleton {
    Q_GADGET
    QML_FOREIGN(AppLocalization)
    QML_NAMED_ELEMENT(Localization)
    QML_SINGLETON
public:
    static AppLocalization* create(QQmlEngine*, QJSEngine*);
};

struct AppLockSingleton {
    Q_GADGET
    QML_FOREIGN(AppLockController)
    QML_NAMED_ELEMENT(AppLock)
    QML_SINGLETON
public:
    static AppLockController* create(QQmlEngine*, QJSEngine*);
};
