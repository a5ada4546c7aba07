// Wires the settings' developer section, its database viewers and the
// touch-speed test to this engine's configuration.
#include "app/wiring_developer.h"

#include <QSettings>

#include "app/app_background_support.h"
#include "app/app_config.h"
#include "app/configured_jobs.h"
#include "app/entry_points.h"
#include "app/window_objects.h"
#include "database/local_store_db.h"
#include "database/memory_db.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "flows/app_lock/app_lock_controller.h"
#include "flows/device_unlock/device_unlock_store.h"
#include "flows/device_unlock/secure_storage.h"
#include "network/node_list.h"
#include "ruv_keystore_loader/src/utils/log_print.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/utils/log_print.h"
#include "screen/developer/database_viewer_model.h"
#include "screen/developer/developer_section.h"
#include "screen/easteregg/touch_speed_test_state.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

// Switches the log gate of the one library the key stands for and does not store the setting
// itself. A key that matches none of the five names is ignored.
void setLogGate(const QString& key, bool on)
{
    if (key == QLatin1String("log_print_main"))
        setLogPrintEnabled(on);
    else if (key == QLatin1String("log_print_ruv_key"))
        ruv_keystore::setNeedPrint(on);
    else if (key == QLatin1String("log_print_web3_ruv"))
        ruv_web3::setNeedPrint(on);
    else if (key == QLatin1String("log_print_web3_eth"))
        ruv_web3::eth::setNeedPrint(on);
    else if (key == QLatin1String("log_print_btc"))
        btc::setNeedPrint(on);
}

// The local shared_ptr stays in the coroutine's frame, so the database cannot go away while
// removeAll() is suspended.
QCoro::Task<> removeAllNodes()
{
    const std::shared_ptr<MemoryDb> db = memoryDb();
    co_await db->removeAll();
}

// A reference parameter is not copied into the coroutine's frame. It is read once, before the
// first suspension, while the caller's string is still there.
QCoro::Task<> pushRoute(const QString& route)
{
    co_await window_objects::navigator().pushNamed(route);
}

// deleteWalletRows() takes both databases by reference, so the owners are held here until it has
// finished.
QCoro::Task<> deleteRows()
{
    const std::shared_ptr<ServicesDb> services = serviceDb();
    const std::shared_ptr<PersonalizeDb> personalize = personalizeDb();
    co_await deleteWalletRows(*services, *personalize);
}

// Drops the list updateNodeList() returns, to fit a callback without a result.
QCoro::Task<> refreshNodes()
{
    co_await updateNodeList();
}

// The device-unlock record and its key, and the probe's entry. A key chain that
// cannot be reached does not stop the wipe: the sealed password the key would
// open ("crypto") goes with the preferences.
QCoro::Task<> clearDeviceUnlock()
{
    KeychainSecureStorage storage;
    const std::shared_ptr<ServicesDb> db = serviceDb();
    // The temporary store lives to the end of the full expression, so it outlasts any suspension
    // inside clear().
    co_await DeviceUnlockStore(storage, getSharedPreferences(), *db).clear();
    try {
        co_await storage.remove(DeviceUnlockStore::kTempKey);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("key chain entry not removed : ") + QString::fromUtf8(error.what()));
    }
}

} // namespace

// The callbacks capture nothing and look up the preferences, databases and window objects when
// they are called. Filling the struct therefore needs no open configuration, and a callback works
// with what is current on the thread that calls it.
DeveloperServices developerServices()
{
    DeveloperServices services;
    // The return type has to be spelled out: a lambda would otherwise return QSettings by value,
    // and a QObject cannot be copied.
    services.preferences = []() -> QSettings& { return getSharedPreferences(); };
    services.network = [] { return network(); };
    services.setLogGate = setLogGate;
    services.removeAllNodes = removeAllNodes;
    services.resetMainConfigs = [] { return pexlo::resetMainConfigs(); };
    services.restart = [](const QString& route) { window_objects::navigator().restart(route); };
    services.pushRoute = pushRoute;
    services.deleteWalletRows = deleteRows;
    services.updateNodeList = refreshNodes;
    services.setLaunchState = [](bool launched) { window_objects::appLock().setLaunchState(launched); };
    services.clearDeviceUnlock = clearDeviceUnlock;
    services.toast = [](const QString& text) {
        OverlayService::ToastOptions options;
        options.durationMs = 2000;
        window_objects::overlay().showToast(text, options);
    };
    services.translate = [](const QString& key) { return AppLocalization::tr(key); };
    services.localStoreOpen = [] { return BackgroundSupport::localStoreDb() != nullptr; };
    return services;
}

// An unknown source name, a local store that is not there and a std::logic_error from a getter all
// end in null. Exceptions of other kinds, such as std::runtime_error, reach the caller.
std::shared_ptr<Database> developerDatabase(const QString& source)
{
    try {
        if (source == QLatin1String("memory"))
            return memoryDb();
        if (source == QLatin1String("service"))
            return serviceDb();
        if (source == QLatin1String("personal"))
            return personalizeDb();
        // The aliasing constructor with an empty owner gives a pointer that neither deletes the
        // store nor keeps it alive, so the caller must not hold it beyond the engine's life. The
        // other sources return a share in the ownership.
        if (source == QLatin1String("local")) {
            // Owned by the background support for the engine's life.
            if (LocalStoreDb* db = BackgroundSupport::localStoreDb())
                return std::shared_ptr<Database>(std::shared_ptr<Database>(), db);
        }
    } catch (const std::logic_error&) {
        // The configuration is not open.
    }
    return nullptr;
}
