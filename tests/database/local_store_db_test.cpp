/*
 * Checks the local store, a small key and value file that two engines open through connections of
 * their own. Most tests open a `window` and a `headless` object on one temporary directory, write
 * through one and read through the other, so a matching read shows that the value went through the
 * file. Each runTask returns its operation's result before the next statement starts, which fixes
 * the order of writes and reads across the two objects. The last test gives up that order and lets
 * two threads write at once.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include "database/local_store_db.h"
#include "database_fixture.h"

TEST(LocalStoreDb, FirstStartCreatesTheFileInTheApplicationDirectory)
{
    const QString file = getLocalStoreFile();
    EXPECT_TRUE(file.endsWith("/local_channel.db"));
    // This test uses the default location, not a temporary directory. The file must be absent
    // here, or finding it further down would prove nothing.
    EXPECT_FALSE(QFile::exists(file));
    LocalStoreDb db;
    EXPECT_FALSE(runTask(db.getDeliverScheme().getSingleOrNull()).has_value());
    EXPECT_FALSE(runTask(db.getPushToken().getSingleOrNull()).has_value());
    EXPECT_TRUE(QFile::exists(file));
    // A second, raw connection reads the version from the file itself, independent of the object
    // under test.
    EXPECT_EQ(SqliteConnection(file, 0).userVersion(), 1);
}

TEST(LocalStoreDb, ValuesReplaceDeleteAndPassBetweenConnections)
{
    QTemporaryDir dir;
    LocalStoreDb window(dir.path());
    LocalStoreDb headless(dir.path());

    // Deleting returns the number of rows removed, so a missing value gives 0 and is no error.
    EXPECT_EQ(runTask(window.deleteDeliverScheme()), 0);
    // The space, the non-ASCII letter, the line break and the emoji, which takes two UTF-16 units,
    // must all come back unchanged.
    const QString link = QString::fromUtf8("ruvelant://pay?to=ä b\nline two 🙂");
    EXPECT_GT(runTask(headless.setDeliverScheme("first")), 0);
    runTask(headless.setDeliverScheme(link));
    runTask(headless.setPushToken("token"));
    EXPECT_EQ(runTask(window.getDeliverScheme().getSingleOrNull()), link);
    EXPECT_EQ(runTask(window.getPushToken().getSingleOrNull()), "token");
    // Three writes under two keys leave two rows, because the second link replaced "first".
    EXPECT_EQ(
        runTask(window.customSelect("SELECT count(*) AS n FROM local_store", {}, {"local_store"}).getSingle())
            .value("n"),
        2);

    WatchRecorder<std::optional<QString>> seen;
    const Subscription watch = window.getDeliverScheme().watchSingleOrNull(seen.onData(), seen.onError());
    // Delivering after each change gives that change a result of its own: the link, then nothing,
    // then "again".
    deliverPending();
    EXPECT_EQ(runTask(window.deleteDeliverScheme()), 1);
    deliverPending();
    runTask(window.setDeliverScheme("again"));
    deliverPending();
    runTask(headless.setDeliverScheme("unseen")); // another connection: not announced here
    deliverPending();
    ASSERT_EQ(seen.values.size(), 3);
    EXPECT_EQ(seen.values[0], link);
    EXPECT_FALSE(seen.values[1].has_value());
    EXPECT_EQ(seen.values[2], "again");
    // A direct read does find the value that the watch was not told about.
    EXPECT_EQ(runTask(window.getDeliverScheme().getSingleOrNull()), "unseen");

    // Taking returns the link and removes it for both connections, so a second take is empty. The
    // push token has its own key and stays.
    EXPECT_EQ(runTask(window.takeDeliverScheme().getSingleOrNull()), "unseen");
    EXPECT_FALSE(runTask(headless.getDeliverScheme().getSingleOrNull()).has_value());
    EXPECT_FALSE(runTask(window.takeDeliverScheme().getSingleOrNull()).has_value());
    EXPECT_EQ(runTask(headless.getPushToken().getSingleOrNull()), "token");
}

// Links wait in order behind the first, which stays in the row every version
// reads; past the bound the newest are refused and counted.
TEST(LocalStoreDb, PendingLinksQueueInOrderUpToTheBound)
{
    QTemporaryDir dir;
    LocalStoreDb window(dir.path());
    LocalStoreDb headless(dir.path());
    // Reads the row by plain SQL, so the check does not depend on how the getters treat the queue.
    const auto previousVersionReads = [&] {
        return runTask(
            window
                .customSelect("SELECT store_value FROM local_store WHERE store_key = 'deliverScheme'", {},
                              {"local_store"})
                .getSingleOrNull());
    };
    // Takes links until none is left; the list keeps the order in which they came out.
    const auto takeAll = [&] {
        QStringList taken;
        while (const auto link = runTask(window.takeDeliverScheme().getSingleOrNull()))
            taken << *link;
        return taken;
    };

    QStringList sent;
    // Runs five past the bound: calls up to the bound return 1 for a stored link, the last five
    // return 0.
    for (int i = 0; i < LocalStoreDb::maxPendingLinks + 5; ++i) {
        sent << QStringLiteral("ruvelant://transaction?n=%1").arg(i);
        EXPECT_EQ(runTask(headless.queueDeliverScheme(sent.last())),
                  i < LocalStoreDb::maxPendingLinks ? 1 : 0);
    }
    ASSERT_TRUE(previousVersionReads().has_value());
    EXPECT_EQ(previousVersionReads()->value("store_value"), sent.first());
    EXPECT_EQ(runTask(window.getDeliverScheme().getSingleOrNull()), sent.first());
    // Reading the count of refused links also resets it, hence 5 and then 0.
    EXPECT_EQ(runTask(window.takeRefusedSchemes()), 5);
    EXPECT_EQ(runTask(window.takeRefusedSchemes()), 0);
    EXPECT_EQ(takeAll(), sent.mid(0, LocalStoreDb::maxPendingLinks));

    // Taking and queueing in turns keeps the order; a link the previous version
    // wrote is taken as the first.
    runTask(headless.queueDeliverScheme("a"));
    runTask(headless.queueDeliverScheme("b"));
    EXPECT_EQ(runTask(window.takeDeliverScheme().getSingleOrNull()), "a");
    // "b" is still waiting when "c" arrives, so "c" must line up behind it although "a" has
    // already left.
    runTask(headless.queueDeliverScheme("c"));
    EXPECT_EQ(takeAll(), (QStringList{"b", "c"}));
    runTask(headless.setDeliverScheme("old"));
    runTask(headless.queueDeliverScheme("new"));
    EXPECT_EQ(takeAll(), (QStringList{"old", "new"}));
    EXPECT_EQ(runTask(headless.queueDeliverScheme("x")), 1);
    EXPECT_EQ(runTask(window.deleteDeliverScheme()), 1);
    EXPECT_TRUE(takeAll().isEmpty());
}

TEST(LocalStoreDb, OtherVersionsAreRefused)
{
    QTemporaryDir dir;
    // The temporary connection is destroyed at the end of this statement, so the version is set
    // before the store opens the file.
    SqliteConnection(getLocalStoreFile(dir.path()), 0).setUserVersion(2);
    LocalStoreDb db(dir.path());
    // Constructing the object does not throw; the version mismatch shows up in the operations,
    // reads and writes alike.
    EXPECT_THROW(runTask(db.getPushToken().getSingleOrNull()), SchemaVersionException);
    EXPECT_THROW(runTask(db.setPushToken("x")), SchemaVersionException);
}

// Both engines write at the same time through their own connections; a lock held
// by one side makes the other wait instead of failing.
TEST(LocalStoreDb, TwoEnginesWritingAtOnceLoseNothing)
{
    QTemporaryDir dir;
    constexpr int writes = 20;
    // Each thread creates its own object and writes only one of the two keys, so every read must
    // return the value just written. An exception must not leave a thread's function, so its text
    // goes to `error` for the main thread to check.
    auto engine = [&](bool deliver, QString* error) {
        return QThread::create([&dir, deliver, error] {
            try {
                LocalStoreDb db(dir.path());
                for (int i = 0; i < writes; ++i) {
                    const QString value = QString::number(i);
                    runTask(deliver ? db.setDeliverScheme(value) : db.setPushToken(value));
                    const auto read =
                        runTask((deliver ? db.getDeliverScheme() : db.getPushToken()).getSingleOrNull());
                    if (read != value)
                        throw DatabaseException("read back " + read.value_or("nothing") + " after writing " +
                                                value);
                }
            } catch (const std::exception& e) {
                *error = QString::fromUtf8(e.what());
            }
        });
    };
    QString deliverError;
    QString pushError;
    std::unique_ptr<QThread> a(engine(true, &deliverError));
    std::unique_ptr<QThread> b(engine(false, &pushError));
    a->start();
    b->start();
    // Both threads must have ended before the error strings are read, as the threads write to
    // them.
    a->wait();
    b->wait();
    EXPECT_EQ(deliverError, "");
    EXPECT_EQ(pushError, "");
    LocalStoreDb db(dir.path());
    // With 20 writes counted from 0, the last value under each key is "19".
    EXPECT_EQ(runTask(db.getDeliverScheme().getSingleOrNull()), QString::number(writes - 1));
    EXPECT_EQ(runTask(db.getPushToken().getSingleOrNull()), QString::number(writes - 1));
}
