#include "widget/qml_singletons.h"

#include <QQmlEngine>

namespace {
template <typename T> T* shared(T& object)
{
    QQmlEngine::setObjectOwnership(&object, QQmlEngine::CppOwnership);
    return &object;
}
} // namespace

AppNavigator* NavigatorSingleton::create(QQmlEngine*, QJSEngine*)
{
    return shared(AppNavigator::appGlobalKey());
}

OverlayService* OverlayServiceSingleton::create(QQmlEngine*, QJSEngine*)
{
    return shared(OverlayService::instance());
}

AppLocalization* LocalizationSingleton::create(QQmlEngine*, QJSEngine*)
{
    return shared(AppLocalization::instance());
}

AppLockController* AppLockSingleton::create(QQmlEngine*, QJSEngine*)
{
    return shared(AppLockController::instance());
}
