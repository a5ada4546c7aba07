#pragma once

#include <QString>
#include <QStringList>

class EngineContext;

// The operating-system services that application code reaches, in the order the
// shell sets them up on every engine. On this desktop each one is a Qt facility (or
// a system tool) that the application calls directly, so setting one up makes
// sure it is usable from that engine's thread; docs/platform-services.md lists
// which facility stands for which service.
struct PlatformService {
    const char* key;      // the service's registration key
    const char* facility; // what serves it here
};

// The fourteen services, in their order.
const QList<PlatformService>& platformServices();

// Sets the services up on `engine`, one after the other in their order. Runs on
// the shell's thread for both engines; doing it again on the same engine (a
// retried start of the headless engine) replaces the earlier set-up.
void registerPlugins(EngineContext& engine);

// Drops what was recorded for an engine that goes away.
void forgetPlugins(const EngineContext& engine);

// The keys set up on `engine`, in the order they were set up (empty before).
QStringList registeredPlugins(const EngineContext& engine);
