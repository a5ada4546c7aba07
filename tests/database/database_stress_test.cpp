// The database layer under load: engines on threads of their own and this (UI)
// thread write to one file, watch it, set pragmas and close and reopen their
// database objects, all at once. Every awaited operation ends (runTask fails the
// test at the suite's deadline otherwise) and none fails.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include <QThread>

#include "database/personalize_db.h"
#include "database_fixture.h"

namespace {

constexpr int kEngines = 3; // besides this thread
constexpr int kRounds = 200;
constexpr int kCoins = 5;

QString coin(int round)
{
    return QStringLiteral("01000000000%1").arg(round % kCoins);
}

BalanceData balance(const QString& engine, int round)
{
    BalanceData row;
    row.pubHash = engine;
    row.currencyId = coin(round);
    row.balance = round;
    row.body = QStringLiteral("{}");
    return row;
}

bool holds(const QList<BalanceData>& rows, const BalanceData& written)
{
    return std::any_of(rows.begin(), rows.end(), [&](const BalanceData& row) {
        return row.pubHash == written.pubHash && row.currencyId == written.currencyId &&
               row.balance == written.balance;
    });
}

// One engine's rounds: an upsert its own watch must show, a pragma, a refused
// change of the journal mode and, every few rounds, closing and reopening its
// database object.
void runEngine(const QString& name, const QString& directory, const std::function<void()>& beside = {})
{
    auto db = std::make_unique<PersonalizeDb>(Network::MAIN_NET, directory);
    QList<BalanceData> seen;
    auto watch = std::make_unique<Subscription>(db->allBalance().watch(
        [&](const QList<BalanceData>& rows) { seen = rows; },
        [&](std::exception_ptr error) { ADD_FAILURE() << watchErrorText(error).toStdString(); }));
    for (int round = 0; round < kRounds; ++round) {
        const BalanceData written = balance(name, round);
        runTask(db->insertOnConflictUpdate(db->balance(), written));
        if (round % 3 == 0)
            runTask(db->customUpdate(QStringLiteral("PRAGMA synchronous = OFF"), {}, {}));
        if (round % 7 == 0)
            EXPECT_THROW(runTask(db->customUpdate(QStringLiteral("PRAGMA journal_mode = MEMORY"), {}, {})),
                         SqliteException);
        if (beside)
            beside();
        ASSERT_TRUE(waitUntil([&] { return holds(seen, written); }))
            << name.toStdString() << " round " << round;
        if (round % 5 == 4) {
            // Closed with its watch's query possibly still on the reader.
            runTask(db->insertOnConflictUpdate(db->balance(), written));
            watch.reset();
            db = std::make_unique<PersonalizeDb>(Network::MAIN_NET, directory);
            seen.clear();
            watch = std::make_unique<Subscription>(db->allBalance().watch(
                [&](const QList<BalanceData>& rows) { seen = rows; },
                [&](std::exception_ptr error) { ADD_FAILURE() << watchErrorText(error).toStdString(); }));
        }
    }
}

TEST(DatabaseStress, EnginesWritingWatchingAndClosingTogetherAllFinish)
{
    QTemporaryDir dir;
    const QString directory = dir.path();
    // The file exists before the other engines open it, as when the window's
    // engine has started.
    PersonalizeDb reader(Network::MAIN_NET, directory);
    runTask(reader.allBalance().get());
    std::atomic<int> running = kEngines;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int e = 0; e < kEngines; ++e) {
        threads.emplace_back(QThread::create([&, e] {
            try {
                runEngine(QStringLiteral("engine%1").arg(e), directory);
            } catch (const std::exception& error) {
                ADD_FAILURE() << "engine" << e << ": " << error.what();
            }
            --running;
        }));
        threads.back()->start();
    }
    // This thread reads too while it writes, as the screens do.
    runEngine(QStringLiteral("ui"), directory, [&] { runTask(reader.allBalance().get()); });
    ASSERT_TRUE(waitUntil([&] { return running == 0; }));
    for (const auto& thread : threads)
        thread->wait();

    // Every engine's last write of each coin is in the file.
    const QList<BalanceData> rows = runTask(reader.allBalance().get());
    for (int e = -1; e < kEngines; ++e) {
        const QString name = e < 0 ? QStringLiteral("ui") : QStringLiteral("engine%1").arg(e);
        for (int round = kRounds - kCoins; round < kRounds; ++round)
            EXPECT_TRUE(holds(rows, balance(name, round))) << name.toStdString() << " round " << round;
    }
}

} // namespace
