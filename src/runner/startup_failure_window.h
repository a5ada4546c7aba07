#pragma once

#include <functional>

#include <QString>

// When Pexlo cannot start, the reason goes to the console and, where a screen
// shows windows (not the offscreen or minimal platforms), to a small message window
// as well: started from the desktop menu, the user would otherwise see nothing.
// Calls `done` once the window is closed, or at once when none can be shown.
void showStartupFailure(const QString& reason, std::function<void()> done);
