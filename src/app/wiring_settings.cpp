// Wires the settings screen, the app lock, the hand-on of an export (Drive or
// e-mail) and the user's Ethereum settings to this engine's configuration.
#include "app/wiring_settings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>

#include "app/app_background_support.h"
#include "app/app_config.h"
#include "app/desktop_pages.h"
#include "app/display_metric_utils.h"
#include "app/license_registry.h"
#include "app/window_objects.h"
#include "app/wiring_sheets.h"
#include "config/network_type.h"
#include "database/services_db.h"
#include "flows/app_lock/app_lock_controller.h"
#include "flows/drive/drive_client.h"
#include "flows/drive/drive_sign_in.h"
#include "flows/keystore/keystore_export.h"
#include "flows/keystore/keystore_import.h"
#include "network/api_list.h"
#include "network/app_preferences.h"
#include "network/ethereum_settings.h"
#include "network/locale_platform.h"
#include "network/user_agent.h"
#include "network/web3_provider.h"
#include "screen/settings/settings_model.h"
#include "utils/log_print.h"
#include "widget/desktop_open/desktop_open.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"

namespace {

// Configuration values of the maker's sites and of the Drive sign-in.
const QString kMakerWebHost = QStringLiteral("https://www.ruvelant.io");
const QString kUserGuideUrl = QStringLiteral("https://files.ruvelant.io/pexlo/Pexlo_User_Guide.pdf");
const QString kDriveApiBase = QStringLiteral("https://www.googleapis.com");
// The Drive sign-in's OAuth client (a placeholder until one is registered); the
// Drive copy of an export is offered only when a client id is set.
const QString kDriveClientIdKey = QStringLiteral("drive_oauth_client_id");
const QString kDriveClientSecretKey = QStringLiteral("drive_oauth_client_secret");
const QString kDriveFolder = QStringLiteral("Pexlo Exports");

QString walletWebHost(Network network)
{
    try {
        const QString site = bundledRuvelantApi(network).sites.walletSite;
        return site.contains(QLatin1String("://")) ? site : QStringLiteral("https://") + site;
    } catch (const std::exception&) {
        return {};
    }
}

QString tr(const QString& key)
{
    return AppLocalization::tr(key);
}

// The mask and the ignored tap apply to both kinds of toast, so a tap does not close either one
// before its time is up.
void toast(bool success, const QString& text, int durationMs)
{
    OverlayService::ToastOptions options;
    options.durationMs = durationMs;
    options.mask = OverlayService::BlackMask;
    options.dismissOnTap = false;
    if (success)
        window_objects::overlay().showSuccess(text, options);
    else
        window_objects::overlay().showError(text, options);
}

// The second destination of an export: the user's Google Drive.
QCoro::Task<bool> copyExportToDrive(const KeystoreFileResult& result)
{
    // The result comes by reference and is read again after the sign-in has suspended, so the
    // caller must keep it alive until this task ends; exportKeystores holds it in a local across
    // the co_await.
    const QString clientId = getSharedPreferences().value(kDriveClientIdKey).toString();
    // Leaves before the loading overlay is shown, so there is nothing to take down. False tells
    // exportKeystores to offer the e-mail instead.
    if (clientId.isEmpty())
        co_return false;
    const QString fileName = result.value(keystore_file_result::fileName);
    window_objects::overlay().showLoading(tr(QStringLiteral("exporting_keystores_to_gdrive")),
                                          OverlayService::BlackMask);
    DriveSignIn::Config config;
    config.clientId = clientId;
    config.clientSecret = getSharedPreferences().value(kDriveClientSecretKey).toString();
    // Shared because the token callback below holds it too. The lambda passes the sign-in page to
    // the desktop's own URL handler.
    auto signIn =
        std::make_shared<DriveSignIn>(config, [](const QUrl& url) { return QDesktopServices::openUrl(url); });
    // Set only after the upload and its toast, so a std::exception from the sign-in or the upload
    // leaves it false and the caller falls back to e-mail.
    bool copied = false;
    try {
        co_await signIn->signIn();
        // The token is fetched through the callback, not copied here, and signIn must have
        // completed first for there to be one.
        Encoded drive(QUrl(kDriveApiBase), [signIn] { return signIn->accessToken(); });
        const auto id = co_await copyFileToDriveFolder(drive, kDriveFolder, fileName,
                                                       result.value(keystore_file_result::contents));
        logPrint(QStringLiteral("fileID : ") + id.value_or(QString()));
        QString text = tr(QStringLiteral("exporting_keystores_completed_to_gdrive"));
        // Placeholders are replaced by name, so a translation may put them in any order. The file
        // name goes in last, so braces inside it are not taken for another placeholder.
        text.replace(QStringLiteral("{google_id}"), QStringLiteral("Unknown"));
        text.replace(QStringLiteral("{folder}"), kDriveFolder);
        text.replace(QStringLiteral("{file}"), fileName);
        toast(true, text, 2000);
        copied = true;
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("Drive copy failed : ") + QString::fromUtf8(error.what()));
        // C++ forbids co_await in a catch handler, so the loading overlay is told to close and the
        // code moves on.
        window_objects::overlay().dismiss(); // not awaited inside the handler
    }
    co_return copied;
}

QCoro::Task<> exportKeystores()
{
    try {
        QList<ruv_keystore::Keystore> keystores;
        // Each row keeps its keystore as JSON text. All rows are turned back into keystores before
        // the export starts, so one that throws here ends the whole export before a file is
        // written.
        for (const KeystoreData& row : co_await serviceDb()->allKeystoreList().get())
            keystores.append(
                ruv_keystore::Keystore::fromJson(QJsonDocument::fromJson(row.body.toUtf8()).object()));
        // The export asks through the window's password sheet.
        KeystoreFileContext& context = windowKeystoreFileContext();
        const KeystoreFileResult result = co_await exportKeystoreToPlatformFileSystem(context, keystores);
        const QString path = result.value(keystore_file_result::path);
        // An empty path means that no file was written, so there is nothing to hand on.
        if (path.isEmpty())
            co_return;
        // The file is handed on: to the Drive when a sign-in is set up, else (or
        // when that copy fails) by e-mail when the user wants it.
        if (!co_await copyExportToDrive(result))
            co_await desktop_open::offerFileByEmail(window_objects::overlay(),
                                                    QStringLiteral("export_written_mail_offer"), path);
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("export failed : ") + QString::fromUtf8(error.what()));
        // Takes down an overlay the failed step may have left up. Errors of the Drive sign-in and
        // upload do not arrive here, as copyExportToDrive turns them into false.
        window_objects::overlay().dismiss(); // not awaited inside the handler
    }
}

QCoro::Task<> importKeystores()
{
    try {
        KeystoreFileContext& context = windowKeystoreFileContext();
        // Held in a local because the import works on a plain reference across its suspensions,
        // and a network switch meanwhile makes a new database.
        auto db = serviceDb();
        // Not imported: the import has said why, or the user closed a sheet.
        const KeystoreImportResult result = co_await importKeystoreFromPlatformFile(context, *db);
        // One new key is enough for the success toast: with 2 written and 1 present it shows, with
        // 0 written and 3 present the info toast below shows, and with 0 of both nothing does.
        if (result.written > 0) {
            OverlayService::ToastOptions options;
            options.durationMs = 500;
            window_objects::overlay().showSuccess(tr(QStringLiteral("importing_keystores_completed")),
                                                  options);
        } else if (result.present > 0) {
            // Nothing new: the file's keys are all in the wallet already.
            OverlayService::ToastOptions options;
            options.durationMs = 2000;
            window_objects::overlay().showInfo(tr(QStringLiteral("importing_keystores_already_present")),
                                               options);
        }
    } catch (const std::exception& error) {
        // The import has shown why (the file's reason, or a full disk).
        logPrint(QStringLiteral("import failed : ") + QString::fromUtf8(error.what()));
    }
}

// Stores an Ethereum setting and puts it to use: the endpoint list is read again
// (it takes the user's values) and the Ethereum client opens on its node.
QCoro::Task<> storeEthereumSetting(QString key, QString value)
{
    // The order is fixed: the value must be stored before loadApiList reads the preferences, and
    // the list must be loaded before ethereumApi() is asked for the node's address. Swapped, the
    // client would open on the previous node.
    getSharedPreferences().setValue(key, value);
    getSharedPreferences().sync();
    co_await loadApiList();
    Web3Provider::setEthRpcUrl(ethereumApi().infura.infuraJsonRpc);
}

// Returns an empty string when the value was stored, otherwise the text to show: the translated
// refusal, a line break and the check's reason. A refused value is not stored, so the earlier
// setting stays in use.
QCoro::Task<QString> saveEthereumNode(QString value)
{
    // Read once, before the check suspends, so the node is stored under the same network whose
    // chain id it was checked against, even if the user switches meanwhile.
    const Network current = network();
    // An empty value skips the check and is stored as it is.
    if (!value.isEmpty()) {
        const ethereum_settings::Check check =
            co_await ethereum_settings::checkNode(value, ethereumApi().chainIdFor(current));
        if (!check.ok)
            co_return tr(QStringLiteral("settings_ethereum_node_refused")) + QLatin1Char('\n') + check.reason;
    }
    co_await storeEthereumSetting(ethereum_settings::nodePreferenceKey(current), value);
    co_return QString();
}

// Same contract as saveEthereumNode: empty text for success, a reason for refusal, no check for an
// empty value. The key has a single preference, whereas the node has one for each network.
QCoro::Task<QString> saveEthereumAccountApiKey(QString value)
{
    if (!value.isEmpty()) {
        const ethereum_settings::Check check =
            co_await ethereum_settings::checkAccountApiKey(ethereumApi().ethScan.scan, value);
        if (!check.ok)
            co_return tr(QStringLiteral("settings_ethereum_api_key_refused")) + QLatin1Char('\n') +
                check.reason;
    }
    co_await storeEthereumSetting(ethereum_settings::kAccountApiKeyPreference, value);
    co_return QString();
}

} // namespace

SettingsServices settingsServices()
{
    SettingsServices services;
    services.platform = SettingsPlatform::Linux;
    // An exception while asking counts as not being in debug mode, so the settings screen need not
    // handle one.
    services.isDebugMode = [] {
        try {
            return isDebugMode();
        } catch (const std::exception&) {
            return false;
        }
    };
    // Passed as a callable so that each call sees the network of that moment; the version and the
    // OS below are read once, when the services are made.
    services.network = [] { return network(); };
    services.walletWebHost = walletWebHost;
    services.makerWebHost = kMakerWebHost;
    services.userGuideUrl = kUserGuideUrl;
    services.appVersion = appVersion();
    services.appOS = appOS();
    services.localeName = [] { return LocalePlatform::formedLocaleName(); };
    // The outcome is dropped: the settings screen does not learn whether the page opened.
    services.webPageLaunch = [](const QString& url) { desktop_pages::openWebPage(url); };
    services.noticesPage = [] {
        try {
            return ruvelantApi().sites.noticesPage;
        } catch (const std::exception&) {
            return QString(); // no endpoint list loaded yet
        }
    };
    services.startDeliverWatch = [] { BackgroundSupport::startDeliverWatch(); };
    services.getAlwaysOnTop = [] { return DisplayMetricUtils::getAlwaysOnTop(); };
    services.setAlwaysOnTop = [](bool value) { return DisplayMetricUtils::setAlwaysOnTop(value); };
    services.toggleAlwaysOnTop = [] { return DisplayMetricUtils::toggleAlwaysOnTop(); };
    // Before the configuration is open there are no preferences to read or write.
    services.readFlag = [](const QString& key) {
        try {
            return preferenceBool(getSharedPreferences(), key);
        } catch (const std::logic_error&) {
            return false;
        }
    };
    // False tells the caller that the flag was not stored.
    services.writeFlag = [](const QString& key, bool value) {
        try {
            // Called only for the exception it throws while the configuration is closed. The write
            // itself stays outside the try, so a logic_error of its own would reach the caller and
            // not pass for a closed configuration.
            getSharedPreferences(); // the configuration is open
        } catch (const std::logic_error&) {
            return false;
        }
        return app_preferences::writeNow(key, value);
    };
    services.showError = [](const QString& text) { window_objects::overlay().showError(text); };
    services.exportKeystores = exportKeystores;
    services.importKeystores = importKeystores;
    // Taken when the services are made, so wireAppLock must have set the store before this runs.
    services.pins = window_objects::appLock().pinStore();
    services.ethereumNode = [] { return ethereum_settings::storedNode(network()); };
    // Tells only whether a key is stored; the key itself is not handed to the screen.
    services.ethereumAccountApiKeySet = [] { return !ethereum_settings::storedAccountApiKey().isEmpty(); };
    services.saveEthereumNode = saveEthereumNode;
    services.saveEthereumAccountApiKey = saveEthereumAccountApiKey;
    // The list, with the full text of each licence, is built anew at each call and not when the
    // services are made.
    services.licenses = [] {
        QVariantList list;
        for (const LicenseRegistry::Entry& entry : LicenseRegistry::licenses())
            list.append(QVariantMap{{QStringLiteral("package"), entry.package},
                                    {QStringLiteral("text"), LicenseRegistry::licenseText(entry)}});
        return list;
    };
    return services;
}

void wireAppLock()
{
    AppLockController& lock = window_objects::appLock();
    // The store gets a function, so the preferences are looked up when it calls that and need not
    // be open yet. The return type is spelled out because a lambda would otherwise return
    // QSettings by value, which cannot be copied.
    lock.setPinStore(std::make_shared<PinStore>([]() -> QSettings& { return getSharedPreferences(); }));
    // The cast gives null without an application object or with one that has no GUI, and the lock
    // then gets no state changes. With the lock as receiver, Qt drops the connection when either
    // object is destroyed.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::applicationStateChanged, &lock,
                         &AppLockController::onApplicationStateChanged);
}
