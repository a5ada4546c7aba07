#pragma once

class QQmlEngine;

// The composition root: where the application's services meet the view models
// that QML creates. Before an engine loads the window, attach() fills the
// engine's ScreenServices (screen/screen_services.h) and WidgetServices
// (widget/widget_services.h) with the services of this engine's configuration
// (the wiring_<feature>.cpp makers); the view models take them from there when
// the engine makes them. What a test has already set on the
// engine (its fakes) stays.
namespace composition_root {

void attach(QQmlEngine& engine);

} // namespace composition_root
