#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "database/local_store_db.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "database_fixture.h"

namespace {

void writeGarbage(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
}

// The database files moved aside (their log companions went along with them).
QStringList asideOf(const QDir& dir, const QString& name)
{
    QStringList files = dir.entryList({name + ".damaged-*"}, QDir::Files);
    files.removeIf([](const QString& file) {
        return file.endsWith("-wal") || file.endsWith("-shm") || file.endsWith("-journal");
    });
    return files;
}

} // namespace

TEST(DamagedDatabase, IsNamedMovedAsideAndStartsAnewWithTheOtherDataKept)
{
    QTemporaryDir home;
    const QDir dir(home.path());
    {
        // Stored data of both files, then the services file (the keystores) is damaged.
        PersonalizeDb personalize(Network::TEST_NET, home.path());
        runTask(personalize.customUpdate("CREATE TABLE kept (amount INTEGER)", {}, {}));
        runTask(personalize.customUpdate("INSERT INTO kept (amount) VALUES (5)", {}, {"kept"}));
    }
    const QString servicesFile = dir.filePath("Network.TEST_NET_sdb.db");
    writeGarbage(servicesFile);
    EXPECT_TRUE(ServicesDb::isServicesFile(servicesFile));
    EXPECT_FALSE(ServicesDb::isServicesFile(dir.filePath("Network.TEST_NET_pdb.db")));

    ServicesDb services(Network::TEST_NET, home.path());
    try {
        runTask(services.allKeystoreList().get());
        ADD_FAILURE() << "a damaged file was read";
    } catch (const DamagedDatabaseException& e) {
        EXPECT_EQ(e.path(), servicesFile);
        EXPECT_NE(std::string(e.what()).find(servicesFile.toStdString()), std::string::npos) << e.what();
    }

    // Moved aside, never deleted: the same object opens a new, empty file.
    const QString kept = moveDatabaseAside(servicesFile);
    EXPECT_TRUE(kept.startsWith(servicesFile + ".damaged-"));
    EXPECT_EQ(asideOf(dir, "Network.TEST_NET_sdb.db").size(), 1);
    QFile keptFile(kept);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), QByteArray(4096, 'x'));
    EXPECT_TRUE(runTask(services.allKeystoreList().get()).isEmpty());

    // The other database kept its rows.
    PersonalizeDb personalize(Network::TEST_NET, home.path());
    EXPECT_EQ(runTask(personalize.customSelect("SELECT amount FROM kept", {}, {"kept"}).getSingle())
                  .value("amount")
                  .toInt(),
              5);

    // A second damage the same second gets a name of its own.
    writeGarbage(servicesFile);
    const QString second = moveDatabaseAside(servicesFile);
    EXPECT_NE(second, kept);
    EXPECT_EQ(asideOf(dir, "Network.TEST_NET_sdb.db").size(), 2);
    EXPECT_THROW(moveDatabaseAside(dir.filePath("missing.db")), DatabaseException);
}

TEST(DamagedDatabase, TheLocalStoreIsMadeAnewAndSaysWhereTheOldFileWent)
{
    QTemporaryDir home;
    const QDir dir(home.path());
    writeGarbage(dir.filePath("local_channel.db"));
    LocalStoreDb::takeRecoveredFiles();

    LocalStoreDb store(home.path());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(runTask(store.getDeliverScheme().getSingleOrNull()).has_value());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("local_channel.db was damaged"), std::string::npos) << out;

    // Links delivered afterwards are kept, and the window learns of the damage once.
    runTask(store.setDeliverScheme("ruvelant://transaction?to=0x1"));
    EXPECT_EQ(runTask(LocalStoreDb(home.path()).getDeliverScheme().getSingleOrNull()),
              "ruvelant://transaction?to=0x1");
    const QStringList recovered = LocalStoreDb::takeRecoveredFiles();
    ASSERT_EQ(recovered.size(), 1);
    EXPECT_TRUE(QFile::exists(recovered.first()));
    EXPECT_EQ(asideOf(dir, "local_channel.db"), QStringList{QFileInfo(recovered.first()).fileName()});
    EXPECT_TRUE(LocalStoreDb::takeRecoveredFiles().isEmpty());
}
