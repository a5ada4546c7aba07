#include "widget/qml_singletons.h"

#include <QQmlEngine>

#include "widget/widget_services.h"

namespace {
// The engine's object of the singleton `name`, which the composition root (or a
// test) put in its WidgetServices. Without one the singleton is not available:
// QML reports it, and this names what is missing.
template <typename T> T* shared(QQmlEngine* engine, T* WidgetServices::*part, const char* name)
{
    T* object = engine ? WidgetServices::of(*engine).*part : nullptr;
    if (!object) {
        qCritical("The QML singleton %s has no object: its engine's WidgetServices holds none "
                  "(the composition root fills it before the engine loads QML)",
                  name);
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}
} // namespace

AppNavigator* NavigatorSingleton::create(QQmlEngine* engine, QJSEngine*)
{
    return shared(engine, &WidgetServices::navigator, "Navigator");
}

OverlayService* OverlayServiceSingleton::create(QQmlEngine* engine, QJSEngine*)
{
    return shared(engine, &WidgetServices::overlay, "OverlayService");
}

AppLocalization* LocalizationSingleton::create(QQmlEngine* engine, QJSEngine*)
{
    return shared(engine, &WidgetServices::localization, "Localization");
}

AppLockController* AppLockSingleton::create(QQmlEngine* engine, QJSEngine*)
{
    return shared(engine, &WidgetServices::appLock, "AppLock");
}
