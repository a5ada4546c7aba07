#pragma once

#include "screen/settings/settings_model.h"

// The settings screen's services on this engine's configuration.
SettingsServices settingsServices();
// The app lock: its PINs in the preferences, and the application's state changes
// (locking after a time in the background). Once per process.
void wireAppLock();
