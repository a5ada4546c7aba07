#pragma once

#include <functional>

#include <QCoro/QCoroTask>

#include "flows/onboarding/key_creation_flow.h"

class AppNavigator;
class OverlayService;

// What the join screen works with. The application's composition root hands them
// to the window's engine (screen/screen_services.h); tests build them from fakes.
struct JoinServices {
    KeyCreationServices keyCreation;
    // The window's overlays and navigator.
    OverlayService* overlay = nullptr;
    AppNavigator* navigator = nullptr;
    // Writes the backup file of the new keystore and says itself where it went
    // (or why it was not written); yields whether the file was written. A failure it throws stops the run
    // after storing.
    std::function<QCoro::Task<bool>(ruv_keystore::Keystore)> backup;
    // Imports the keystore file at `path` (the kept copy of an unreadable pending
    // registration) through the window's password sheets; yields whether
    // keystores were stored. It shows its own failures.
    std::function<QCoro::Task<bool>(QString path)> importKeystoreFile;
    // Reopens the configuration before the restart at "/".
    std::function<QCoro::Task<>()> resetMainConfigs;
};
