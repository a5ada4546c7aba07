#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "database/local_store_db.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "database_fixture.h"

namespace {

QString pragma(const Database& db, const QString& name)
{
    const QList<SqlRow> rows = runTask(db.customSelect(QStringLiteral("PRAGMA ") + name, {}, {}).get());
    return rows.isEmpty() ? QString() : rows.first().first().toString();
}

} // namespace

// The services and personalize files log ahead and sync at checkpoints; the local
// store, which the link hand-over polls from two engines, keeps the rollback
// journal that syncs every commit.
TEST(JournalMode, ChosenPerDatabaseAndKeptByTheFile)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<Database>(const QString&)> open;
        QString journal;
        QString synchronous; // 1 NORMAL, 2 FULL
    } cases[] = {
        {"services", [](const QString& d) { return std::make_unique<ServicesDb>(Network::MAIN_NET, d); },
         "wal", "1"},
        {"personalize",
         [](const QString& d) { return std::make_unique<PersonalizeDb>(Network::MAIN_NET, d); }, "wal", "1"},
        {"local store", [](const QString& d) { return std::make_unique<LocalStoreDb>(d); }, "delete", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::unique_ptr<Database> first = c.open(dir.path());
        EXPECT_EQ(pragma(*first, "journal_mode"), c.journal);
        EXPECT_EQ(pragma(*first, "synchronous"), c.synchronous);
        // A second object (the other engine) on the same file sees the same mode.
        const std::unique_ptr<Database> second = c.open(dir.path());
        EXPECT_EQ(pragma(*second, "journal_mode"), c.journal);
    }
}

TEST(JournalMode, WritesReachTheOtherEngineAndSurviveReopening)
{
    QTemporaryDir dir;
    {
        ServicesDb window(Network::MAIN_NET, dir.path());
        ServicesDb headless(Network::MAIN_NET, dir.path());
        runTask(window.insertOnConflictUpdate(window.keystore(), KeystoreData{.pubHash = "a", .body = "{}"}));
        EXPECT_EQ(runTask(headless.allKeystoreList().get()).size(), 1);
        runTask(
            headless.insertOnConflictUpdate(headless.keystore(), KeystoreData{.pubHash = "b", .body = "{}"}));
        EXPECT_EQ(runTask(window.allKeystoreList().get()).size(), 2);
    }
    ServicesDb reopened(Network::MAIN_NET, dir.path());
    EXPECT_EQ(runTask(reopened.allKeystoreList().get()).size(), 2);
}
