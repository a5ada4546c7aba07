#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/small_tmpfs.h"
#include "database/disk_space.h"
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

namespace {

enum class Damage { CutShort, BytesInside, Emptied };

// Rows over many pages, so that damage inside the file meets them.
void fillRows(Database& db)
{
    runTask(db.customUpdate("CREATE TABLE filler (n INTEGER, body TEXT)", {}, {}));
    for (int i = 0; i < 400; ++i)
        runTask(db.customInsert("INSERT INTO filler (n, body) VALUES (?, ?)",
                                {i, QString(200, QChar('a' + i % 26))}, {"filler"}));
}

void damage(const QString& path, Damage how)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    ASSERT_GT(size, 3 * 4096);
    switch (how) {
    case Damage::CutShort:
        file.resize(size / 2);
        break;
    case Damage::BytesInside: {
        // 8000 bytes of noise amid the rows; the same noise every run.
        QByteArray noise(8000, '\0');
        quint32 state = 12345;
        for (char& byte : noise) {
            state = state * 1103515245u + 12345u;
            byte = char(state >> 16);
        }
        file.seek(size / 2 / 4096 * 4096);
        file.write(noise);
        break;
    }
    case Damage::Emptied:
        file.resize(0);
        break;
    }
}

} // namespace

// Every file database, every kind of damage, found at open or by a later query:
// the file is named (the statement's error and the damage handler), kept aside
// whole, and the next statement starts a new file. The local store does that by
// itself.
TEST(DamagedDatabase, DamageFoundAtAnyStatementIsNamedAndKeptAside)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<Database>(const QString&)> open;
        QString file;
        bool madeAnewByItself;
    } databases[] = {
        {"services", [](const QString& dir) { return std::make_unique<ServicesDb>(Network::TEST_NET, dir); },
         "Network.TEST_NET_sdb.db", false},
        {"personalize",
         [](const QString& dir) { return std::make_unique<PersonalizeDb>(Network::TEST_NET, dir); },
         "Network.TEST_NET_pdb.db", false},
        {"local store", [](const QString& dir) { return std::make_unique<LocalStoreDb>(dir); },
         "local_channel.db", true},
    };
    for (const auto& database : databases) {
        for (const Damage how : {Damage::CutShort, Damage::BytesInside, Damage::Emptied}) {
            SCOPED_TRACE(std::string(database.name) + " / damage " + std::to_string(int(how)));
            // Two engines make the local store at once: an empty one is new to them.
            if (database.madeAnewByItself && how == Damage::Emptied)
                continue;
            QTemporaryDir home;
            const QString path = QDir(home.path()).filePath(database.file);
            fillRows(*database.open(home.path()));
            damage(path, how);
            QFile damagedFile(path);
            ASSERT_TRUE(damagedFile.open(QIODevice::ReadOnly));
            const QByteArray damagedBytes = damagedFile.readAll();
            LocalStoreDb::takeRecoveredFiles();

            const auto db = database.open(home.path());
            QStringList told;
            db->setDamageHandler([&told](const QString& file) { told.append(file); });
            const auto readAll = [&db] {
                return runTask(db->customSelect("SELECT * FROM filler", {}, {"filler"}).get());
            };
            QString kept;
            if (database.madeAnewByItself) {
                EXPECT_THROW(readAll(), SqliteException) << "a new file has no such table";
                const QStringList recovered = LocalStoreDb::takeRecoveredFiles();
                ASSERT_EQ(recovered.size(), 1);
                kept = recovered.first();
            } else {
                try {
                    readAll();
                    ADD_FAILURE() << "a damaged file was read";
                } catch (const DamagedDatabaseException& e) {
                    EXPECT_EQ(e.path(), path);
                }
                deliverPending();
                EXPECT_EQ(told, QStringList{path});
                // Until it is moved aside, the file stays damaged and untouched;
                // the handler was told once.
                EXPECT_THROW(readAll(), DamagedDatabaseException);
                deliverPending();
                EXPECT_EQ(told.size(), 1);
                kept = moveDatabaseAside(path);
            }
            QFile keptFile(kept);
            ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
            EXPECT_EQ(keptFile.readAll(), damagedBytes);
            EXPECT_TRUE(kept.startsWith(path + ".damaged-"));
            // A new file, whole.
            runTask(db->customUpdate("CREATE TABLE filler (n INTEGER, body TEXT)", {}, {}));
            EXPECT_TRUE(readAll().isEmpty());
        }
    }
}

// A database that a first start could not make for lack of space is not taken
// for a damaged one later: each start on the full disk says the disk is full,
// and once space returns the file is made.
TEST(DamagedDatabase, AFileNotMadeOnAFullDiskIsMadeWhenSpaceReturns)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<Database>(const QString&)> open;
        QString file;
    } databases[] = {
        {"services", [](const QString& dir) { return std::make_unique<ServicesDb>(Network::TEST_NET, dir); },
         "Network.TEST_NET_sdb.db"},
        {"personalize",
         [](const QString& dir) { return std::make_unique<PersonalizeDb>(Network::TEST_NET, dir); },
         "Network.TEST_NET_pdb.db"},
    };
    for (const auto& database : databases) {
        SCOPED_TRACE(database.name);
        SmallTmpfs disk(256 * 1024);
        if (!disk.isMounted())
            GTEST_SKIP() << "mounting a tmpfs needs root";
        disk.fill();
        QStringList told;
        const auto readOnce = [&] {
            // Every start opens its own object.
            const auto db = database.open(disk.path());
            db->setDamageHandler([&told](const QString& file) { told.append(file); });
            runTask(db->customSelect("SELECT name FROM sqlite_master", {}, {}).get());
        };
        for (int start = 0; start < 2; ++start) {
            try {
                readOnce();
                ADD_FAILURE() << "a full disk made a database";
            } catch (const DamagedDatabaseException& e) {
                ADD_FAILURE() << "called damaged: " << e.what();
            } catch (const std::exception& e) {
                EXPECT_TRUE(disk_space::isDiskFull(e)) << e.what();
            }
        }
        disk.free();
        EXPECT_NO_THROW(readOnce());
        EXPECT_TRUE(told.isEmpty()) << told.join(", ").toStdString();
        EXPECT_GT(QFileInfo(disk.filePath(database.file)).size(), 0);
        EXPECT_TRUE(asideOf(QDir(disk.path()), database.file).isEmpty());
    }
}
