#pragma once

#include "screen/settings/settings_model.h"

// The settings screen's services on this engine's configuration.
SettingsServices settingsServices();
