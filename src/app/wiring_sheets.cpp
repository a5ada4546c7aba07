// The shared sheets' services on this engine's configuration, which the
// composition root hands to the engine (the send sheet; the password sheet's
// device-unlock store of secure storage, preferences and keystore table; the
// keystore selector's and recipient picker's tables), and the window's context of
// the keystore file flows.
#include "app/wiring_sheets.h"

#include <memory>
#include <stdexcept>

#include <QJsonDocument>
#include <QQmlEngine>

#include "app/app_config.h"
#include "app/app_settings.h"
#include "app/configured_jobs.h"
#include "app/window_objects.h"
#include "config/network_type.h"
#include "database/memory_db.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "flows/app_lock/app_lock_controller.h"
#include "flows/device_unlock/device_unlock_store.h"
#include "flows/device_unlock/secure_storage.h"
#include "flows/keystore/keystore_export.h"
#include "flows/keystore/keystore_import.h"
#include "screen/send/send_sheet_model.h"
#include "utils/log_print.h"
#include "widget/file_drop/keystore_export_app_context.h"
#include "widget/overlay/overlay_service.h"
#include "widget/password_sheet/overlay_password_prompt.h"
#include "widget/password_sheet/password_sheet_model.h"
#include "widget/qr/qr_camera.h"
#include "widget/wallet_sheets/wallet_sheet_services.h"

namespace {

// The store with what it works on, kept alive together.
struct OwnedDeviceUnlockStore {
    explicit OwnedDeviceUnlockStore(std::shared_ptr<ServicesDb> db)
        : servicesDb(std::move(db)), store(storage, getSharedPreferences(), *servicesDb)
    {
    }
    KeychainSecureStorage storage;
    std::shared_ptr<ServicesDb> servicesDb;
    DeviceUnlockStore store;
};

} // namespace

WalletSheetServices walletSheetServices()
{
    WalletSheetServices services;
    services.overlay = &window_objects::overlay();
    try {
        services.servicesDb = serviceDb();
        services.personalizeDb = personalizeDb();
    } catch (const std::logic_error&) {
        // No configuration yet: the sheets show empty lists.
    }
    services.mainnet = network() == Network::MAIN_NET;
    services.cameraAvailable = &QrCamera::hasCamera;
    return services;
}

PasswordSheetServices passwordSheetServices()
{
    PasswordSheetServices services;
    services.overlay = &window_objects::overlay();
    try {
        auto owned = std::make_shared<OwnedDeviceUnlockStore>(serviceDb());
        services.store = std::shared_ptr<DeviceUnlockStore>(owned, &owned->store);
    } catch (const std::logic_error&) {
        // No configuration yet: the sheet becomes ready by its timer.
    }
    // No device authentication on this desktop.
    return services;
}

SendSheetServices sendSheetServices()
{
    SendSheetServices services;
    services.overlay = &window_objects::overlay();
    const Network current = network();
    try {
        services.servicesDb = serviceDb();
        services.personalizeDb = personalizeDb();
        const std::shared_ptr<PersonalizeDb> personalize = services.personalizeDb;
        const std::shared_ptr<MemoryDb> memory = memoryDb();
        const std::shared_ptr<btc::BitcoinProvider> bitcoin = engineBitcoinProvider();
        services.chainServices = [personalize, memory, current, bitcoin] {
            return send_flow::SendChainServices::fromRegistry(*personalize, *memory, current, bitcoin);
        };
    } catch (const std::logic_error&) {
        // No configuration yet: the sheet loads nothing and cannot send.
    }
    services.network = current;
    services.walletSite = AppSettings::walletHost();
    services.debugMode = [] {
        try {
            return isDebugMode();
        } catch (const std::logic_error&) {
            return false;
        }
    };
    return services;
}

KeystoreFileContext& windowKeystoreFileContext()
{
    thread_local OverlayPasswordPrompt prompt(window_objects::overlay());
    thread_local AppKeystoreFileContext context(prompt, window_objects::overlay(), window_objects::appLock());
    return context;
}
