#pragma once

class QQmlEngine;

// The composition root: where the application's services meet the view models
// that QML creates. Before an engine loads the window, attach() fills the
// engine's ScreenServices (screen/screen_services.h) and WidgetServices
// (widget/widget_services.h) with the services of this engine's configuration
// (the wiring_<feature>.cpp makers); the view models take them from there when
// the engine makes them. What a test has already set on the
// engine (its fakes) stays. Each engine gets its own link routing
// (app/wiring_links.h), which attach() hands to the deep-link receiver, the
// notices and the in-app browser.
//
// wireProcess() wires the process's single services once, before the first
// window: a toast's link opens as every page does, and the app lock keeps its
// PINs in the preferences and follows the application's state. The program's
// start (pexlo::main) calls it, and so does every test program; a later call
// finds it done.
namespace composition_root {

void wireProcess();
void attach(QQmlEngine& engine);

// Only the window's own objects (the overlays, navigator, catalogs and app lock;
// attach() hands them too), for an engine whose other services come from
// elsewhere: a test's engine with its fakes. What the engine has already stays.
void attachWindowObjects(QQmlEngine& engine);

} // namespace composition_root
