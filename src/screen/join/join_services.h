#pragma once

#include <functional>

#include <QCoro/QCoroTask>

#include "flows/onboarding/key_creation_flow.h"

// What the join screen works with. The application installs a factory for the
// window's engine; tests build the services from fakes.
struct JoinServices {
    KeyCreationServices keyCreation;
    // Writes the backup file of the new keystore (showing its own toasts); a
    // failure it throws stops the run after storing.
    std::function<QCoro::Task<>(ruv_keystore::Keystore)> backup;
    // Reopens the configuration before the restart at "/".
    std::function<QCoro::Task<>()> resetMainConfigs;
};

using JoinServicesFactory = std::function<JoinServices()>;
// The factory of this engine (thread); the view models call it when QML makes them.
void setJoinServicesFactory(JoinServicesFactory factory);
JoinServices makeJoinServices();
