// Gives the intro and the join screen of the window's engine their services: the
// certificate-authority service, the platform nodes, the keystore table, the
// keystore file flows and the configuration reset.
#include <memory>

#include <QCoreApplication>
#include <QDir>

#include "app/app_config.h"
#include "app/app_paths.h"
#include "app/entry_points.h"
#include "app/window_objects.h"
#include "app/wiring_onboarding.h"
#include "app/wiring_sheets.h"
#include "config/network_type.h"
#include "flows/app_lock/app_lock_controller.h"
#include "flows/keystore/keystore_export.h"
#include "flows/keystore/keystore_import.h"
#include "flows/onboarding/citizen_lookup.h"
#include "network/join/join_register_request.h"
#include "network/locale_platform.h"
#include "network/web3_provider.h"
#include "screen/intro/intro_model.h"
#include "screen/join/join_services.h"
#include "utils/log_print.h"
#include "widget/desktop_open/desktop_open.h"
#include "widget/file_drop/keystore_export_app_context.h"
#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

// One pending registration per network: the RuvID belongs to that network's
// certificate authority.
QString pendingRegistrationPath()
{
    QString name = networkText(network());
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QDir(AppPaths::applicationSupportDirectory())
        .filePath(QStringLiteral("pending_registration_") + name.toLower() + QStringLiteral(".json"));
}

// The key creation's backup asks nothing: it never shows a password sheet.
class NoPasswordPrompt : public PasswordPrompt {
public:
    QCoro::Task<std::optional<QString>> askPassword(PasswordSheetRequest) override { co_return std::nullopt; }
};

QCoro::Task<bool> backup(ruv_keystore::Keystore keystore)
{
    NoPasswordPrompt prompt;
    AppKeystoreFileContext context(prompt, window_objects::overlay(), window_objects::appLock());
    const KeystoreFileResult written =
        co_await backupKeystoreToPlatformFileSystem(context, {keystore}, KeystoreFileReport::ByCaller);
    const QString path = written.value(keystore_file_result::path);
    if (path.isEmpty())
        co_return false; // the write step said why
    // Says that the backup was written and where, and offers to send it by e-mail
    // so that a copy leaves this computer.
    co_await desktop_open::offerFileByEmail(window_objects::overlay(),
                                            QStringLiteral("backup_written_mail_offer"), path);
    co_return true;
}

// Through the window's password sheet, as the settings' import.
QCoro::Task<bool> importKeystore()
{
    const std::shared_ptr<ServicesDb> db = serviceDb();
    co_return co_await importKeystoreFromPlatformFile(windowKeystoreFileContext(), *db);
}

QCoro::Task<bool> importKeystoreFile(QString path)
{
    const std::shared_ptr<ServicesDb> db = serviceDb();
    co_return co_await importKeystoreFromFile(windowKeystoreFileContext(), *db, path);
}

} // namespace

JoinServices joinServices()
{
    JoinServices services;
    services.overlay = &window_objects::overlay();
    services.navigator = &window_objects::navigator();
    KeyCreationServices& keys = services.keyCreation;
    try {
        keys.servicesDb = serviceDb();
    } catch (const std::logic_error&) {
        // The configuration is not open: nothing can be stored yet.
    }
    keys.registerCitizen = [](join::JoinRegisterRequest request) {
        return join::registerKey(std::move(request));
    };
    keys.findRegistration = [](QString publicKeyHash) {
        return join::findRegisteredRuvId(std::move(publicKeyHash));
    };
    keys.backupExists = [](const ruv_keystore::Keystore& keystore) {
        return keystoreBackupExists(keystoreExportFolder(), keystore);
    };
    keys.lookupCitizen = [](QString ruvId) -> QCoro::Task<std::optional<ruv_web3::Citizen>> {
        // One of the known nodes, picked at random; none known throws "not initialized.".
        co_return co_await lookupCitizen(Web3Provider::anyRuvWeb3Service(), std::move(ruvId));
    };
    keys.clock = std::make_shared<OnboardingClock>();
    try {
        keys.pending = std::make_shared<FilePendingRegistrationStore>(pendingRegistrationPath());
    } catch (const std::runtime_error&) {
        // No application-support folder: the key creation refuses to start.
    }
    keys.country = [] { return LocalePlatform::formedLocaleName(); };
    services.backup = backup;
    services.importKeystoreFile = importKeystoreFile;
    services.resetMainConfigs = [] { return pexlo::resetMainConfigs(); };
    return services;
}

IntroServices introServices()
{
    IntroServices services;
    services.overlay = &window_objects::overlay();
    services.navigator = &window_objects::navigator();
    services.importKeystore = importKeystore;
    // The wallet opens without the splash, which sets the launch state otherwise;
    // the device screen filter is a phone's.
    services.armAppLock = []() -> QCoro::Task<> {
        window_objects::appLock().setLaunchState(true);
        co_return;
    };
    // Only read: the join page names (and moves aside) one that cannot be read.
    services.keptKeyName = []() -> QString {
        try {
            const std::optional<PendingRegistration> kept =
                FilePendingRegistrationStore(pendingRegistrationPath()).load();
            if (kept && kept->stage != PendingRegistration::Stage::Stored)
                return kept->keystore.name();
        } catch (const std::exception& error) {
            logPrint(QStringLiteral("[Intro] kept key : ") + QString::fromUtf8(error.what()));
        }
        return {};
    };
    return services;
}

QCoro::Task<> writeDueKeyBackup()
{
    const JoinServices services = joinServices();
    KeyCreationFlow flow(services.keyCreation);
    const std::optional<ruv_keystore::Keystore> due = flow.backupDue();
    if (!due)
        co_return;
    logPrint(QStringLiteral("[KeyCreation] the backup of ") + due->pubHash() +
             QStringLiteral(" is written again"));
    if (co_await services.backup(*due))
        flow.backupWritten();
}
