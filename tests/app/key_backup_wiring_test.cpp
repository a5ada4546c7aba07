#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/app_config.h"
#include "app/app_paths.h"
#include "app/wiring_onboarding.h"
#include "common/task_helpers.h"
#include "flows/keystore/keystore_export.h"
#include "flows/onboarding/pending_registration.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"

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

    runTask(writeDueKeyBackup());

    EXPECT_FALSE(QFile::exists(path));
    const QStringList written =
        QDir(keystoreExportFolder()).entryList({QStringLiteral("backup_*.ruvkey")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    QFile file(QDir(keystoreExportFolder()).filePath(written.first()));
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
