#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/app_config.h"
#include "app/app_paths.h"
#include "app/window_objects.h"
#include "app/wiring_onboarding.h"
#include "common/task_helpers.h"
#include "flows/keystore/keystore_export.h"
#include "flows/onboarding/pending_registration.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"
#include "widget/desktop_open/desktop_open.h"
#include "widget/overlay/overlay_service.h"

namespace {

// A new key stored by an earlier run whose automatic backup was not written: the
// next start writes it, and nothing stays pending.
TEST(KeyBackupWiring, ABackupThatDidNotHappenIsWrittenAtTheNextStart)
{
    runTask(initConfig());
    const QString path = QDir(AppPaths::applicationSupportDirectory())
                             .filePath(QStringLiteral("pending_registration_network_main_net.json"));
    const ruv_keystore::Keystore keystore = ruv_keystore::Keystore::fromJson(
        QJsonObject{{"pubHash", "ab01"},
                    {"name", "new key"},
                    {"ruvId", QJsonObject{{"citizenId", "12"}, {"accountNum", 1}}}});
    FilePendingRegistrationStore(path).save(
        {PendingRegistration::Stage::Stored, "00000000000000120001", keystore});

    // The backup's dialog says where the file went; the user sends it by e-mail,
    // and the mail composer (a stand-in here) receives the file.
    OverlayService& overlay = window_objects::overlay();
    QVariantMap offered;
    const QMetaObject::Connection answering =
        QObject::connect(&overlay, &OverlayService::sheetRequested, &overlay,
                         [&](int id, const QString&, const QUrl& content, const QVariantMap& properties) {
                             if (content != desktop_open::kFileWrittenDialog)
                                 return;
                             offered = properties;
                             QMetaObject::invokeMethod(
                                 &overlay, [&overlay, id] { overlay.close(id, QStringLiteral("mail")); },
                                 Qt::QueuedConnection);
                         });
    QList<QStringList> started;
    desktop_open::setProgramStandIn([&](const QString& program, const QStringList& arguments) {
        started << QStringList{program} + arguments;
    });
    runTask(writeDueKeyBackup());
    desktop_open::setProgramStandIn({});
    QObject::disconnect(answering);

    EXPECT_FALSE(QFile::exists(path));
    const QStringList written =
        QDir(keystoreExportFolder()).entryList({QStringLiteral("backup_*.ruvkey")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QString backup = QDir(keystoreExportFolder()).filePath(written.first());
    EXPECT_EQ(offered.value(QStringLiteral("messageKey")).toString(),
              QStringLiteral("backup_written_mail_offer"));
    EXPECT_EQ(offered.value(QStringLiteral("path")).toString(), backup);
    EXPECT_EQ(started,
              (QList<QStringList>{{QStringLiteral("xdg-email"), QStringLiteral("--attach"), backup}}));
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\"pubHash\":\"ab01\""));

    // Nothing due: nothing written.
    runTask(writeDueKeyBackup());
    EXPECT_EQ(QDir(keystoreExportFolder()).entryList({QStringLiteral("backup_*.ruvkey")}, QDir::Files).size(),
              1);

    // Stopped after the backup, before the record was cleared: one backup per key.
    FilePendingRegistrationStore(path).save(
        {PendingRegistration::Stage::Stored, "00000000000000120001", keystore});
    runTask(writeDueKeyBackup());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(keystoreExportFolder()).entryList({QStringLiteral("backup_*.ruvkey")}, QDir::Files).size(),
              1);
}

// A new key kept by an earlier run, not in the wallet yet, is named by the intro
// at the next start; one in the wallet (its backup due) is not.
TEST(KeyBackupWiring, TheIntroNamesAKeptKey)
{
    runTask(initConfig());
    const QString path = QDir(AppPaths::applicationSupportDirectory())
                             .filePath(QStringLiteral("pending_registration_network_main_net.json"));
    const ruv_keystore::Keystore keystore =
        ruv_keystore::Keystore::fromJson(QJsonObject{{"pubHash", "ab02"}, {"name", "kept key"}});
    const struct {
        PendingRegistration::Stage stage;
        QString named;
    } cases[] = {{PendingRegistration::Stage::Registering, "kept key"},
                 {PendingRegistration::Stage::Registered, "kept key"},
                 {PendingRegistration::Stage::Stored, ""}};
    for (const auto& c : cases) {
        FilePendingRegistrationStore(path).save({c.stage, {}, keystore});
        EXPECT_EQ(introServices().keptKeyName(), c.named);
    }
    QFile::remove(path);
    EXPECT_EQ(introServices().keptKeyName(), QString());
}

} // namespace
