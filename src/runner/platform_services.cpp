/*
 * Keeps a fixed table of services and records, for each engine, which keys were set up on it.
 * registerPlugins() copies the keys from the table into a map, registeredPlugins() reads them back
 * and forgetPlugins() removes them. The map has no lock, so its users must stay on one thread.
 */
#include "runner/platform_services.h"

#include <map>

#include <QCoreApplication>
#include <QThread>

#include "app/engine_context.h"

namespace {

// Engines by address; only the shell's thread reads or writes it.
std::map<const EngineContext*, QStringList>& registrations()
{
    static std::map<const EngineContext*, QStringList> byEngine;
    return byEngine;
}

} // namespace

const QList<PlatformService>& platformServices()
{
    static const QList<PlatformService> services{
        {"window_control", "QWindow (minimum size of the main window)"},
        {"device_info", "QSysInfo (operating system, kernel, host name)"},
        {"file_drop", "Qt Quick DropArea and QMimeData file URLs"},
        {"secure_storage", "QtKeychain on the Secret Service (D-Bus)"},
        {"pdf", "the system's PDF viewer through QDesktopServices"},
        {"package_info", "QCoreApplication name and version, build number of the build"},
        {"paths", "QStandardPaths (application data, documents)"},
        {"printing", "the system's PDF viewer's printing"},
        {"share", "QClipboard and xdg-email"},
        {"preferences", "QSettings"},
        {"sqlite_channel", "the SQLite C API"},
        {"sqlite_library", "the system's libsqlite3"},
        {"url_launcher", "QDesktopServices::openUrl (xdg-open)"},
        {"window_manager", "QWindow show, raise, requestActivate and WindowStaysOnTopHint"},
    };
    return services;
}

void registerPlugins(EngineContext& engine)
{
    // Without an application object there is no main thread to compare with, so the check passes.
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
    QStringList keys;
    for (const PlatformService& service : platformServices())
        keys << QString::fromLatin1(service.key);
    // Assignment replaces the earlier list, so registering an engine twice leaves no duplicate
    // keys.
    registrations()[&engine] = keys;
}

void forgetPlugins(const EngineContext& engine)
{
    // Call this before the engine is destroyed: a later engine at the same address would otherwise
    // appear to be set up already. Erasing an unknown engine does nothing.
    registrations().erase(&engine);
}

QStringList registeredPlugins(const EngineContext& engine)
{
    // find leaves the map unchanged, where operator[] would add an empty entry for an unknown
    // engine.
    const auto found = registrations().find(&engine);
    return found == registrations().end() ? QStringList() : found->second;
}
