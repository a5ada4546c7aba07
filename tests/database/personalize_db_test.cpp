/*
 * Checks the personalize database: balances, history, address book and sessions. The tests on
 * PersonalizeDbFile first prepare a file through a raw connection, at an older or newer schema
 * version, and then open it to see it upgraded or refused. The others start from a fresh database
 * in a temporary directory that the fixture owns. Small builders fill in the required columns and
 * leave optional ones unset, which matters because upserts and replaces treat unset fields
 * differently.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include "database/personalize_db.h"
#include "database_fixture.h"

namespace {

// Times are whole seconds in UTC, so the tests can choose the order of rows and compare times
// exactly.
QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

// Status, recipient, amount and fee stay unset, so an upsert of such a row shows which stored
// columns it leaves alone.
HistoryData history(const QString& currencyId, const QString& txId, qint64 seconds)
{
    return HistoryData{.pubHash = "pk",
                       .currencyId = currencyId,
                       .txId = txId,
                       .address = "from",
                       .txDt = at(seconds),
                       .body = "{}"};
}

// The use count stays unset, and so does the favourite mark unless the caller gives one.
AddressBookData entry(const QString& netCcyId, const QString& recipient, qint64 seconds,
                      std::optional<qint64> favorite = std::nullopt)
{
    return AddressBookData{.netCcyId = netCcyId,
                           .recipient = recipient,
                           .name = "n",
                           .updateDt = at(seconds),
                           .favorite = favorite,
                           .body = "{}"};
}

// Keeps the order of the rows, so the sorting of a query can be checked on the result.
QStringList recipients(const QList<AddressBookData>& rows)
{
    QStringList out;
    for (const AddressBookData& row : rows)
        out.append(row.recipient);
    return out;
}

class PersonalizeDbTest : public ::testing::Test {
protected:
    // Declared before the database, so the directory exists when the database is built and is
    // removed only after the database is destroyed.
    QTemporaryDir dir;
    PersonalizeDb db{Network::MAIN_NET, dir.path()};
};

// The tables of a file written by the program's first schema.
const char* const versionOneSchema[] = {
    ("CREATE TABLE IF NOT EXISTS balance (pub_hash TEXT NOT NULL, currency_id TEXT NOT NULL, balance REAL "
     "DEFAULT 0, "
     "unconfirmed_balance REAL DEFAULT 0, lock_balance REAL DEFAULT 0, charge_balance REAL DEFAULT 0, body "
     "TEXT NOT "
     "NULL, PRIMARY KEY(pub_hash, currency_id));"),
    ("CREATE TABLE IF NOT EXISTS history (pub_hash TEXT NOT NULL, currency_id TEXT NOT NULL, tx_id TEXT NOT "
     "NULL, "
     "status INTEGER DEFAULT 1, address TEXT NOT NULL, recipient TEXT, amount REAL DEFAULT 0, fee REAL "
     "DEFAULT 0, "
     "tx_dt INTEGER NOT NULL, data TEXT, body TEXT NOT NULL, PRIMARY KEY(pub_hash, currency_id, tx_id));"),
    ("CREATE TABLE IF NOT EXISTS session (session_id TEXT NOT NULL, pub_hash TEXT, ruv_id TEXT, token TEXT, "
     "service_ruv_id TEXT, scope_url TEXT, timestamp INTEGER, PRIMARY KEY(session_id));"),
    "INSERT INTO balance (pub_hash, currency_id, balance, body) VALUES ('pk', '000000000001', 1.5, '{}');",
    "INSERT INTO session (session_id, token) VALUES ('s', 't');",
    "PRAGMA user_version = 1;",
};

} // namespace

TEST(PersonalizeDbFile, VersionOneGainsTheAddressBook)
{
    struct Case {
        const char* what;
        bool withAddressBook;
    };
    for (const Case c :
         {Case{"plain version-1 file", false}, Case{"address book from an earlier run", true}}) {
        QTemporaryDir dir;
        // This must be the name the database derives from its network; otherwise it would open a
        // new file and the old rows would be missing.
        const QString file = dir.filePath("Network.TEST_NET_pdb.db");
        {
            // The block closes the raw connection before the database under test opens the file.
            SqliteConnection raw(file, 0);
            for (const char* sql : versionOneSchema)
                raw.execute(sql);
            // The table is added while the version stays 1, so the upgrade has to accept an
            // address book that already exists and keep its row.
            if (c.withAddressBook) {
                raw.execute(AddressBookData::schema().createStatement());
                raw.execute("INSERT INTO address_book (net_ccy_id, recipient, update_dt, body) "
                            "VALUES ('000000000001', 'r', 1, '{}')");
            }
        }
        PersonalizeDb db(Network::TEST_NET, dir.path());
        const QList<BalanceData> balances = runTask(db.allBalance().get());
        ASSERT_EQ(balances.size(), 1) << c.what;
        EXPECT_EQ(balances[0].balance, 1.5) << c.what;
        EXPECT_EQ(runTask(db.findSession("s").getSingle()).token, "t") << c.what;
        EXPECT_EQ(runTask(db.allAddresses().get()).size(), c.withAddressBook ? 1 : 0) << c.what;
        // Opening takes a version 1 file straight to version 3.
        EXPECT_EQ(SqliteConnection(file, 0).userVersion(), 3) << c.what;

        // A second opening finds version 3 and works as before.
        PersonalizeDb again(Network::TEST_NET, dir.path());
        // This adds one entry to whatever the upgrade kept, giving 1 row for the plain file and 2
        // for the other.
        runTask(again.insertOnConflictUpdate(again.addressBook(), entry("010000000002", "x", 5)));
        EXPECT_EQ(runTask(again.allAddresses().get()).size(), c.withAddressBook ? 2 : 1) << c.what;
    }
}

TEST(PersonalizeDbFile, NewerVersionIsRefusedAndLeftAlone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Network.MAIN_NET_pdb.db");
    // One above the 3 that an upgraded file carries.
    SqliteConnection(file, 0).setUserVersion(4);
    PersonalizeDb db(Network::MAIN_NET, dir.path());
    // The constructor does not throw; the refusal comes with the first read, and a write is
    // refused as well.
    EXPECT_THROW(runTask(db.allBalance().get()), SchemaVersionException);
    EXPECT_THROW(runTask(db.insertOnConflictUpdate(db.history(), history("c", "t", 1))),
                 SchemaVersionException);
    SqliteConnection raw(file, 0);
    EXPECT_EQ(raw.userVersion(), 4);
    // An empty sqlite_master shows that no table was created before the version was refused.
    EXPECT_TRUE(raw.select("SELECT name FROM sqlite_master").isEmpty());
}

TEST_F(PersonalizeDbTest, HistoryUpsertsAndNewestFirst)
{
    HistoryData first = history("000000000001", "tx", 10);
    first.recipient = "to";
    first.amount = 2.5;
    runTask(db.insertOnConflictUpdate(db.history(), first));
    EXPECT_EQ(runTask(db.findHistory("pk", "000000000001", "tx").getSingle()).status, 1)
        << "status defaults to 1";

    // A replace writes the row as given, which sets the stored status to 0 for the upsert that
    // follows.
    runTask(db.replace(db.history(), [&] {
        HistoryData failed = first;
        failed.status = 0;
        return failed;
    }()));
    // Same key, but only the fee and a later time are given. The upsert must merge: time 20 and
    // fee 0.1 are new, while status 0, recipient "to" and amount 2.5 stay.
    HistoryData second = history("000000000001", "tx", 20);
    second.fee = 0.1;
    runTask(db.insertOnConflictUpdate(db.history(), second));
    const HistoryData stored = runTask(db.findHistory("pk", "000000000001", "tx").getSingle());
    EXPECT_EQ(stored.status, 0) << "an absent status leaves the stored one";
    EXPECT_EQ(stored.recipient, "to");
    EXPECT_EQ(stored.amount, 2.5);
    EXPECT_EQ(stored.fee, 0.1);
    EXPECT_EQ(stored.txDt.toSecsSinceEpoch(), 20);

    runTask(db.batch([&](Batch& batch) {
        batch.insertAllOnConflictUpdate(db.history(),
                                        {history("010000000002", "tx", 5), history("000000000001", "old", 1),
                                         history("000000000001", "new", 30)});
    }));
    // The last argument limits the rows. This coin now has times 1, 20 and 30, so a limit of 1
    // returns "new".
    EXPECT_EQ(runTask(db.findHistories("pk", "000000000001", 1).getSingle()).txId, "new");
    EXPECT_EQ(runTask(db.findHistories("pk", "000000000001", 100).get()).size(), 3);
    EXPECT_EQ(runTask(db.findHistories("pk", "010000000002", 100).get()).size(), 1)
        << "same hash, other coin";
    // The currency id is compared as text, so the same digits with a 0x prefix match nothing.
    EXPECT_TRUE(runTask(db.findHistories("pk", "0x000000000001", 100).get()).isEmpty());
}

TEST_F(PersonalizeDbTest, BalanceWatchErrsUntilTheFirstUpsert)
{
    WatchRecorder<BalanceData> seen;
    const Subscription watch = db.findBalanceByPubHashWithCurrencyId("pk", "000000000001")
                                   .watchSingle(seen.onData(), seen.onError());
    // Delivered before the upsert, so that the watch meets the empty table. A single-row watch
    // reports the missing row as an error, stays subscribed and delivers the value once it exists.
    deliverPending();
    runTask(db.insertOnConflictUpdate(
        db.balance(),
        BalanceData{.pubHash = "pk", .currencyId = "000000000001", .balance = 3.0, .body = "{}"}));
    deliverPending();
    EXPECT_EQ(seen.errors.size(), 1);
    ASSERT_EQ(seen.values.size(), 1);
    EXPECT_EQ(seen.values[0].balance, 3.0);
    EXPECT_EQ(seen.values[0].lockBalance, 0.0) << "absent amounts take the column default";
}

TEST_F(PersonalizeDbTest, RecordingRecipients)
{
    const QString eth = "010000000002";
    // The first recording creates the entry with a placeholder name, a use count of 1 and no
    // favourite mark.
    ASSERT_TRUE(runTask(db.recordRecipient(eth, "abc", "f86b01", "0x11")));
    AddressBookData stored = runTask(db.findAddress(eth, "abc").getSingle());
    EXPECT_EQ(stored.name, "no_name");
    EXPECT_EQ(stored.useCount, 1);
    EXPECT_EQ(stored.favorite, 0);
    // Compared as parsed objects, so the order of the keys in the text does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(stored.body.toUtf8()).object(),
              QJsonObject({{"raw", "f86b01"}, {"hash", "0x11"}}));
    const QDateTime firstTime = stored.updateDt;

    // Renamed and starred, then a token send to the same address on the same chain.
    runTask(db.replace(db.addressBook(), stored.copyWith(firstTime, {.name = "Ann", .favorite = 1})));
    // Recording again updates the existing entry: the count goes from 1 to 2 and the body takes
    // the new hash, while the user's name and star stay.
    ASSERT_TRUE(runTask(db.recordRecipient(eth, "abc", "f86b02", "0x22")));
    stored = runTask(db.findAddress(eth, "abc").getSingle());
    EXPECT_EQ(stored.name, "Ann");
    EXPECT_EQ(stored.favorite, 1);
    EXPECT_EQ(stored.useCount, 2);
    // Not strictly greater, because both recordings can carry the same time.
    EXPECT_GE(stored.updateDt, firstTime);
    EXPECT_EQ(QJsonDocument::fromJson(stored.body.toUtf8()).object().value("hash"), "0x22");

    // The same text under the platform's id is another entry; a NULL count counts as 0.
    runTask(db.insertOnConflictUpdate(db.addressBook(), entry("000000000001", "abc", 1)));
    // The replace writes the entry whole, including its unset use count; the next recording then
    // gives 0 + 1 = 1.
    runTask(db.replace(db.addressBook(), entry("000000000001", "abc", 1)));
    ASSERT_TRUE(runTask(db.recordRecipient("000000000001", "abc", "00", "0x33")));
    EXPECT_EQ(runTask(db.findAddress("000000000001", "abc").getSingle()).useCount, 1);
    EXPECT_EQ(runTask(db.allAddresses().get()).size(), 2);
}

TEST_F(PersonalizeDbTest, AddressListsFilterByChainAndFavourite)
{
    // 150 entries: chain by index % 3, every fifth a favourite, update time = index.
    const QString chains[] = {"000000000001", "010000000002", "020000000003"};
    QList<AddressBookData> rows;
    for (int i = 0; i < 150; ++i)
        rows.append(entry(chains[i % 3], QString::number(i), i, i % 5 == 0 ? 1 : 0));
    // One batch stores all 150 rows before the lists are read.
    runTask(db.batch([&](Batch& batch) { batch.insertAllOnConflictUpdate(db.addressBook(), rows); }));

    const QStringList all = recipients(runTask(db.allAddresses().get()));
    // The list stops at 100 entries, newest first, so it runs from 149 down to 50.
    ASSERT_EQ(all.size(), 100);
    EXPECT_EQ(all.first(), "149");
    EXPECT_EQ(all.last(), "50");

    struct Case {
        const char* what;
        Query<AddressBookData> query;
        int count;
        const char* newest;
    };
    // Of 150 entries, 150 / 5 = 30 are favourites and each chain has 50, of which 10 are
    // favourites. The newest follows from the index: 147 is the last multiple of 3, and 135 the
    // last multiple of both 3 and 5. For ethereum, 145 % 3 is 1 and 145 % 5 is 0.
    const Case cases[] = {
        {"favourites", db.findAddresses(), 30, "145"},
        {"platform", db.allRUVAddresses(), 50, "147"},
        {"platform favourites", db.findRUVAddresses(), 10, "135"},
        {"ethereum", db.allETHAddresses(), 50, "148"},
        {"ethereum favourites", db.findETHAddresses(), 10, "145"},
        {"bitcoin", db.allBTCAddresses(), 50, "149"},
        {"bitcoin favourites", db.findBTCAddresses(), 10, "140"},
    };
    for (const Case& c : cases) {
        const QStringList found = recipients(runTask(c.query.get()));
        EXPECT_EQ(found.size(), c.count) << c.what;
        // value(0) gives an empty string for an empty list, so a wrong query fails the check
        // instead of stopping the program.
        EXPECT_EQ(found.value(0), c.newest) << c.what;
    }

    // Starring moves an entry to the top of both of its chain's lists.
    const AddressBookData oldest = runTask(db.findAddress(chains[1], "1").getSingle());
    // Entry "1" had the second lowest time and no star. Time 1000 lies above the highest index,
    // 149, so it must now lead both lists.
    runTask(db.replace(db.addressBook(), oldest.copyWith(at(1000), {.favorite = 1})));
    EXPECT_EQ(runTask(db.allETHAddresses().get()).first().recipient, "1");
    EXPECT_EQ(runTask(db.findETHAddresses().get()).first().recipient, "1");
}

TEST(PersonalizeDbFile, VersionTwoSessionsAreKeyedByServiceAndKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Network.MAIN_NET_pdb.db");
    {
        SqliteConnection raw(file, 0);
        for (const char* sql : versionOneSchema)
            raw.execute(sql);
        raw.execute(AddressBookData::schema().createStatement());
        raw.execute("INSERT INTO session (session_id, token, service_ruv_id) VALUES ('x', 'tx', 'svc')");
        // Has to come last, because the version 1 statements end by setting the version to 1.
        raw.setUserVersion(2);
    }
    PersonalizeDb db(Network::MAIN_NET, dir.path());
    // This session was stored without a service id; after the upgrade it is found under the empty
    // one.
    EXPECT_EQ(runTask(db.findServiceSession("", "s").getSingle()).token, "t");
    EXPECT_EQ(runTask(db.findServiceSession("svc", "x").getSingle()).token, "tx");
    EXPECT_EQ(SqliteConnection(file, 0).userVersion(), 3);
}

TEST_F(PersonalizeDbTest, SessionsOfTwoServicesWithOneIdAreTwoRows)
{
    for (const char* service : {"a", "b"})
        runTask(
            db.insertOnConflictUpdate(db.session(), SessionData{.sessionId = "same",
                                                                .token = QString::fromUtf8(service),
                                                                .serviceRuvId = QString::fromUtf8(service)}));
    // Service and session id together form the key, so this changes the token of "a" only and adds
    // no third row.
    runTask(db.insertOnConflictUpdate(db.session(),
                                      SessionData{.sessionId = "same", .token = "a2", .serviceRuvId = "a"}));
    // Looking up by session id alone returns the rows of both services.
    EXPECT_EQ(runTask(db.findSessions("same").get()).size(), 2);
    EXPECT_EQ(runTask(db.findServiceSession("a", "same").getSingle()).token, "a2");
    EXPECT_EQ(runTask(db.findServiceSession("b", "same").getSingle()).token, "b");
    EXPECT_FALSE(runTask(db.findServiceSession("c", "same").getSingleOrNull()).has_value());
}

TEST_F(PersonalizeDbTest, SessionsReplaceByIdIncludingTheEmptyId)
{
    // Neither row names a service. SQLite counts NULLs in a unique key as distinct, so a service
    // id kept as NULL would let both rows in instead of replacing the first.
    for (const char* token : {"first", "second"})
        runTask(db.insertOnConflictUpdate(
            db.session(),
            SessionData{.sessionId = "", .pubHash = "pk", .token = token, .timestamp = at(100)}));
    const SessionData stored = runTask(db.findSession("").getSingle());
    EXPECT_EQ(stored.token, "second");
    EXPECT_EQ(stored.timestamp->toSecsSinceEpoch(), 100);
    EXPECT_FALSE(runTask(db.findSession("other").getSingleOrNull()).has_value());
}
