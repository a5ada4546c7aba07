// Gives the intro and the join screen of the window's engine their services: the
// certificate-authority service, the platform nodes, the keystore table, the
// keystore file flows and the configuration reset.
#include <memory>

#include <QCoreApplication>
#include <QDir>

#include "app/app_config.h"
#include "app/app_paths.h"
#include "app/entry_points.h"
#include "config/network_type.h"
#include "flows/keystore/keystore_export.h"
#include "flows/keystore/keystore_import.h"
#include "flows/onboarding/citizen_lookup.h"
#include "network/join/join_register_request.h"
#include "network/locale_platform.h"
#include "screen/intro/intro_model.h"
#include "screen/intro/password_sheet_prompt.h"
#include "screen/join/join_services.h"
#include "widget/file_drop/keystore_export_app_context.h"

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

QCoro::Task<> backup(ruv_keystore::Keystore keystore)
{
    NoPasswordPrompt prompt;
    AppKeystoreFileContext context(prompt);
    co_await backupKeystoreToPlatformFileSystem(context, {keystore});
}

QCoro::Task<bool> importKeystore()
{
    PasswordSheetPrompt prompt;
    AppKeystoreFileContext context(prompt);
    const std::shared_ptr<ServicesDb> db = serviceDb();
    co_return co_await importKeystoreFromPlatformFile(context, *db);
}

JoinServices makeJoinServicesForApp()
{
    JoinServices services;
    KeyCreationServices& keys = services.keyCreation;
    try {
        keys.servicesDb = serviceDb();
    } catch (const std::logic_error&) {
        // The configuration is not open: nothing can be stored yet.
    }
    keys.registerCitizen = [](join::JoinRegisterRequest request) {
        return join::postJoinRegister(std::move(request));
    };
    keys.lookupCitizen = [](QString ruvId) { return lookupCitizenOnAnyNode(std::move(ruvId)); };
    keys.clock = std::make_shared<OnboardingClock>();
    try {
        keys.pending = std::make_shared<FilePendingRegistrationStore>(pendingRegistrationPath());
    } catch (const std::runtime_error&) {
        // No application-support folder: the key creation refuses to start.
    }
    keys.country = [] { return LocalePlatform::formedLocaleName(); };
    services.backup = backup;
    services.resetMainConfigs = [] { return pexlo::resetMainConfigs(); };
    return services;
}

IntroServices makeIntroServicesForApp()
{
    IntroServices services;
    services.importKeystore = importKeystore;
    // The app lock is not part of this build yet: its launch state and screen
    // filter pass through.
    services.armAppLock = []() -> QCoro::Task<> { co_return; };
    return services;
}

void installOnboardingWiring()
{
    setJoinServicesFactory(makeJoinServicesForApp);
    setIntroServicesFactory(makeIntroServicesForApp);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installOnboardingWiring)
