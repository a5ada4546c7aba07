#pragma once

#include "app/window_objects.h"
#include "screen/splash/splash_steps.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

// Start-up steps whose launch goes to the test engine's navigator and overlays,
// as the application's do; the test's steps derive from it.
class WindowSplashSteps : public SplashSteps {
public:
    void replaceSplash(const QString& route) override
    {
        window_objects::navigator().pushReplacementNamed(route);
    }
    void showToast(const QString& text) override { window_objects::overlay().showToast(text); }
};
