#pragma once

class PasswordPrompt;

// The password sheet the settings' keystore export and import ask through. Until
// one is given, every sheet counts as dismissed.
void setSettingsPasswordPrompt(PasswordPrompt* prompt);
