#pragma once

#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/stuck_splash_steps.h"
#include "screen/splash/splash_controller.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

// The application window started on `engine` at a phone's size (after
// prepareSplashWindow); nullptr when it does not start.
inline QQuickWindow* startPhoneWindow(QQmlApplicationEngine& engine)
{
    MainMaterialApp::instance();
    if (!MainMaterialApp::start(engine) || engine.rootObjects().isEmpty())
        return nullptr;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (window)
        window->resize(440, 780);
    return window;
}

// What a window test leaves behind for the next: no overlay open, the navigator
// back at its start.
inline void closeScreenTest()
{
    for (int id : window_objects::overlay().openRequests())
        window_objects::overlay().close(id);
    window_objects::navigator().restart();
}
