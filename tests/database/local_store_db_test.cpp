#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include "database/local_store_db.h"
#include "database_fixture.h"

TEST(LocalStoreDb, FirstStartCreatesTheFileInTheApplicationDirectory)
{
    const QString file = getLocalStoreFile();
    EXPECT_TRUE(file.endsWith("/local_channel.db"));
    EXPECT_FALSE(QFile::exists(file));
    LocalStoreDb db;
    EXPECT_FALSE(runTask(db.getDeliverScheme().getSingleOrNull()).has_value());
    EXPECT_FALSE(runTask(db.getPushToken().getSingleOrNull()).has_value());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(SqliteConnection(file, 0).userVersion(), 1);
}

TEST(LocalStoreDb, ValuesReplaceDeleteAndPassBetweenConnections)
{
    QTemporaryDir dir;
    LocalStoreDb window(dir.path());
    LocalStoreDb headless(dir.path());

    EXPECT_EQ(runTask(window.deleteDeliverScheme()), 0);
    const QString link = QString::fromUtf8("ruvelant://pay?to=ä b\nline two 🙂");
    EXPECT_GT(runTask(headless.setDeliverScheme("first")), 0);
    runTask(headless.setDeliverScheme(link));
    runTask(headless.setPushToken("token"));
    EXPECT_EQ(runTask(window.getDeliverScheme().getSingleOrNull()), link);
    EXPECT_EQ(runTask(window.getPushToken().getSingleOrNull()), "token");
    EXPECT_EQ(
        runTask(window.customSelect("SELECT count(*) AS n FROM local_store", {}, {"local_store"}).getSingle())
            .value("n"),
        2);

    WatchRecorder<std::optional<QString>> seen;
    const Subscription watch = window.getDeliverScheme().watchSingleOrNull(seen.onData(), seen.onError());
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
    EXPECT_EQ(runTask(window.getDeliverScheme().getSingleOrNull()), "unseen");

    EXPECT_EQ(runTask(window.takeDeliverScheme().getSingleOrNull()), "unseen");
    EXPECT_FALSE(runTask(headless.getDeliverScheme().getSingleOrNull()).has_value());
    EXPECT_FALSE(runTask(window.takeDeliverScheme().getSingleOrNull()).has_value());
    EXPECT_EQ(runTask(headless.getPushToken().getSingleOrNull()), "token");
}

TEST(LocalStoreDb, OtherVersionsAreRefused)
{
    QTemporaryDir dir;
    SqliteConnection(getLocalStoreFile(dir.path()), 0).setUserVersion(2);
    LocalStoreDb db(dir.path());
    EXPECT_THROW(runTask(db.getPushToken().getSingleOrNull()), SchemaVersionException);
    EXPECT_THROW(runTask(db.setPushToken("x")), SchemaVersionException);
}

// Both engines write at the same time through their own connections; a lock held
// by one side makes the other wait instead of failing.
TEST(LocalStoreDb, TwoEnginesWritingAtOnceLoseNothing)
{
    QTemporaryDir dir;
    constexpr int writes = 20;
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
    a->wait();
    b->wait();
    EXPECT_EQ(deliverError, "");
    EXPECT_EQ(pushError, "");
    LocalStoreDb db(dir.path());
    EXPECT_EQ(runTask(db.getDeliverScheme().getSingleOrNull()), QString::number(writes - 1));
    EXPECT_EQ(runTask(db.getPushToken().getSingleOrNull()), QString::number(writes - 1));
}
