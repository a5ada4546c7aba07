#pragma once

#include "screen/settings/settings_model.h"

class PasswordPrompt;

// The password sheet the settings' keystore export and import ask through. Until
// one is given, every sheet counts as dismissed.
void setSettingsPasswordPrompt(PasswordPrompt* prompt);

// The settings screen's services on this engine's configuration.
SettingsServices settingsServices();
