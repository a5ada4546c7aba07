#pragma once

class AppLockController;
class AppNavigator;
class OverlayService;

// The window's objects that the whole application shares: its overlays, its
// navigator and its app lock. The application owns them here, one of each per
// window thread (a second engine thread gets its own), and the composition root
// hands them to the engines and the services it makes; nothing below app/ looks
// them up. Tests read them here to see what the window showed.
namespace window_objects {

OverlayService& overlay();
AppNavigator& navigator();
// The same navigator, read as the application's root: logs each such read.
AppNavigator& rootNavigator();
AppLockController& appLock();

} // namespace window_objects
