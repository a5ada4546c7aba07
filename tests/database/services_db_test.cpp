/*
 * Runs ServicesDb against real SQLite files: its keystore, coin and exchange-ratio tables, then
 * how a database file is named, opened and refused. Most tests write through the generic upsert,
 * replace or batch calls and read back through the named queries, with runTask returning the
 * result. The watch test also calls deliverPending between writes, since a listener hears nothing
 * until the event loop runs. Much depends on absent fields: an upsert leaves the stored value or
 * takes the column default, while replace writes NULL.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "database/services_db.h"
#include "database_fixture.h"

namespace {

// The symbol follows from the id, so "first" gets "Sfirst". A priority of std::nullopt is an
// absent field, not a number.
CoinInfoData coin(const QString& id, std::optional<qint64> priority,
                  std::optional<QString> contract = std::nullopt)
{
    return CoinInfoData{.currencyId = id,
                        .symbol = "S" + id,
                        .networkSymbol = "RUV",
                        .contract = contract,
                        .priority = priority,
                        .body = "{}"};
}

QStringList ids(const QList<CoinInfoData>& rows)
{
    QStringList out;
    for (const CoinInfoData& row : rows)
        out.append(row.currencyId);
    return out;
}

// Members are built top to bottom and destroyed in reverse, so the directory exists before db gets
// its path and outlives it.
class ServicesDbTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ServicesDb db{Network::MAIN_NET, dir.path()};
};

} // namespace

TEST_F(ServicesDbTest, KeystorePriorityDefaultsAndSurvivesUpserts)
{
    // The parentheses around the braces keep the preprocessor from splitting the initializer at
    // its commas.
    EXPECT_EQ(KeystoreData({.pubHash = "7f3a", .priority = 0, .body = "{}"}).toString(),
              "KeystoreData(pubHash: 7f3a, priority: 0, body: {})");

    // The outer optional tells whether there was a row, the inner one whether its value was NULL.
    // std::in_place makes a filled outer optional with an empty inner one; std::nullopt would mean
    // no row.
    EXPECT_EQ(runTask(db.latestKeystorePriority().getSingleOrNull()),
              std::optional<std::optional<qint64>>(std::in_place))
        << "MAX over an empty table is one absent value";

    runTask(db.insertOnConflictUpdate(db.keystore(), KeystoreData{.pubHash = "a", .body = "{}"}));
    EXPECT_EQ(runTask(db.findKeystore("a").getSingle()).priority, 1000);

    runTask(
        db.insertOnConflictUpdate(db.keystore(), KeystoreData{.pubHash = "a", .priority = 3, .body = "{}"}));
    // Priority is absent again, but the row now exists, so the stored 3 stays and the body
    // changes.
    runTask(db.insertOnConflictUpdate(db.keystore(), KeystoreData{.pubHash = "a", .body = "{\"v\":2}"}));
    EXPECT_EQ(runTask(db.findKeystore("a").getSingle()),
              KeystoreData({.pubHash = "a", .priority = 3, .body = "{\"v\":2}"}));

    runTask(
        db.insertOnConflictUpdate(db.keystore(), KeystoreData{.pubHash = "b", .priority = 7, .body = "{}"}));
    runTask(
        db.insertOnConflictUpdate(db.keystore(), KeystoreData{.pubHash = "c", .priority = 1, .body = "{}"}));
    runTask(db.replace(db.keystore(), KeystoreData{.pubHash = "n", .body = "{}"})); // no such row: nothing
    runTask(db.insertOnConflictUpdate(db.keystore(), KeystoreData{.pubHash = "n", .body = "{}"}));
    runTask(db.replace(db.keystore(), KeystoreData{.pubHash = "n", .body = "{}"})); // priority NULL
    // MAX skips NULL: of 3, 7, 1 and NULL it gives 7.
    EXPECT_EQ(runTask(db.latestKeystorePriority().getSingle()), 7);
    QStringList order;
    for (const KeystoreData& k : runTask(db.allKeystoreList().get()))
        order.append(k.pubHash);
    // SQLite sorts NULL before numbers, so "n" leads, then 1, 3 and 7.
    EXPECT_EQ(order, QStringList({"n", "c", "a", "b"}));
    EXPECT_FALSE(runTask(db.findKeystore("zz").getSingleOrNull()).has_value());
}

TEST_F(ServicesDbTest, CoinListsSplitByPriority)
{
    // The priorities sit at the edges of the split: 0 and 999 are selected, 1000 and 2000 are not,
    // and -1 is in neither list.
    runTask(db.batch([&](Batch& batch) {
        batch.insertAllOnConflictUpdate(
            db.coinInfo(), {coin("hidden", 1000), coin("last", 999), coin("first", 0), coin("negative", -1),
                            coin("default", std::nullopt), coin("null", 5), coin("later", 2000)});
    }));
    // An upsert would skip the absent priority, so getting NULL into the column takes a replace of
    // the stored 5.
    runTask(db.replace(db.coinInfo(), coin("null", std::nullopt)));

    EXPECT_EQ(ids(runTask(db.selectedCoinInfoList().get())), QStringList({"first", "last"}));
    const QStringList hidden = ids(runTask(db.unselectedCoinInfoList().get()));
    // "hidden" and "default" tie at 1000, so their order is left open and only "later", at 2000,
    // has a checked place.
    EXPECT_EQ(hidden.size(), 3);
    EXPECT_TRUE(hidden.contains("default")) << "a coin stored without priority is hidden";
    EXPECT_EQ(hidden.last(), "later");
    const QStringList all = ids(runTask(db.allCoinInfoList().get()));
    EXPECT_EQ(all.mid(0, 4), QStringList({"null", "negative", "first", "last"}));

    EXPECT_THROW(runTask(db.findCoinInfo("missing").getSingle()), ResultCountException);
    EXPECT_EQ(runTask(db.findCoinInfo("first").getSingle()).symbol, "Sfirst");
}

TEST_F(ServicesDbTest, CoinByContractNeverMatchesAbsent)
{
    runTask(db.insertOnConflictUpdate(db.coinInfo(), coin("nocontract", 0)));
    runTask(db.insertOnConflictUpdate(db.coinInfo(), coin("token", 1, "abc")));
    // "nocontract" is stored without a contract, yet a search for an absent contract must not find
    // it.
    EXPECT_FALSE(runTask(db.findCoinInfoByContract(std::nullopt).getSingleOrNull()).has_value());
    EXPECT_EQ(runTask(db.findCoinInfoByContract("abc").getSingleOrNull())->currencyId, "token");
    EXPECT_FALSE(runTask(db.findCoinInfoByContract("0xabc").getSingleOrNull()).has_value());
}

TEST_F(ServicesDbTest, CoinRowsFromTheCoinList)
{
    CoinServiceInfo info;
    info.currencyId = "010000000003";
    info.dappSymbol = "QTK";
    info.dappType = "RUV";
    // The text "null" is an ordinary value here and is kept, not turned into an absent contract.
    info.contract = "null";
    const CoinInfoData row = CoinInfoData::fromCoinServiceInfo(info, 1);
    EXPECT_EQ(row.symbol, "QTK");
    EXPECT_EQ(row.networkSymbol, "RUV");
    EXPECT_EQ(row.contract, "null");
    EXPECT_EQ(row.body, info.toJson().toJsonText());

    CoinServiceInfo noSymbol = info;
    noSymbol.dappSymbol.reset();
    CoinServiceInfo noType = info;
    noType.dappType.reset();
    for (const CoinServiceInfo& bad : {noSymbol, noType})
        EXPECT_THROW(CoinInfoData::fromCoinServiceInfo(bad, 1), InvalidDataException);
}

TEST_F(ServicesDbTest, OnePricePerSymbolAndCurrency)
{
    // Upper-casing gives "btc" and "BTC" the same symbol pair, so two prices can differ in id and
    // still compete for one row.
    auto price = [](const QString& id, const QString& symbol, const QString& body) {
        return ExchangeRatioData{.marketCapId = id,
                                 .currencyCode = symbol.toUpper(),
                                 .fromCurrencySymbol = symbol.toUpper(),
                                 .toCurrencySymbol = "USD",
                                 .body = body};
    };
    WatchRecorder<ExchangeRatioData> seen;
    const Subscription watch = db.findExchangeRatio("bitcoin").watchSingle(seen.onData(), seen.onError());
    deliverPending();
    EXPECT_EQ(seen.errors.size(), 1) << "no row yet";

    runTask(db.insertOnConflictUpdate(db.exchangeRatio(), price("bitcoin", "btc", "1")));
    deliverPending();
    // BTC to USD is already stored, so this row takes the place of "bitcoin". The watch then finds
    // nothing: its second error.
    runTask(db.insertOnConflictUpdate(db.exchangeRatio(), price("bitcoin-copy", "BTC", "2")));
    deliverPending();
    // The watch does not select this row, but the write is to its table, so the query runs again
    // and gives the third error.
    runTask(db.insertOnConflictUpdate(db.exchangeRatio(), price("ethereum", "eth", "3")));
    const QList<ExchangeRatioData> all = runTask(db.allExchangeRatio().get());
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(runTask(db.findExchangeRatio("bitcoin-copy").getSingle()).body, "2");
    EXPECT_FALSE(runTask(db.findExchangeRatio("bitcoin").getSingleOrNull()).has_value());

    deliverPending();
    ASSERT_EQ(seen.values.size(), 1) << "delivered after the first write only";
    EXPECT_EQ(seen.values[0].body, "1");
    EXPECT_EQ(seen.errors.size(), 3);
}

TEST(ServicesDb, FilePerNetworkNamedAtFirstStatement)
{
    setNetwork(Network::MAIN_NET);
    ServicesDb current; // application-support directory, network read when it opens
    // `current` has not opened its file yet, so this change still decides the file's name.
    setNetwork(Network::TEST_NET);
    runTask(current.insertOnConflictUpdate(current.keystore(), KeystoreData{.pubHash = "t", .body = "{}"}));
    setNetwork(Network::MAIN_NET);

    const QDir appData(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    EXPECT_TRUE(QFile::exists(appData.filePath("Network.TEST_NET_sdb.db")));
    // Has to come before `main` is queried, because that creates the MAIN_NET file.
    EXPECT_FALSE(QFile::exists(appData.filePath("Network.MAIN_NET_sdb.db")));

    ServicesDb main;
    EXPECT_TRUE(runTask(main.allKeystoreList().get()).isEmpty());
    ServicesDb test(Network::TEST_NET);
    EXPECT_EQ(runTask(test.allKeystoreList().get()).size(), 1);
}

TEST(ServicesDb, StoredVersionOneOpensUnchangedOthersFail)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Network.MAIN_NET_sdb.db");
    {
        ServicesDb db(Network::MAIN_NET, dir.path());
        runTask(db.insertOnConflictUpdate(db.keystore(), KeystoreData{.pubHash = "a", .body = "{}"}));
    }
    {
        ServicesDb db(Network::MAIN_NET, dir.path());
        EXPECT_EQ(runTask(db.allKeystoreList().get()).size(), 1);
    }
    // The temporary connection closes at the end of this statement, leaving version 2 in the file
    // before ServicesDb opens it.
    SqliteConnection(file, 0).setUserVersion(2);
    ServicesDb db(Network::MAIN_NET, dir.path());
    EXPECT_THROW(runTask(db.allKeystoreList().get()), SchemaVersionException);
    EXPECT_THROW(runTask(db.deleteAll(db.keystore())), SchemaVersionException);
    // Counts past ServicesDb: the row is still there, so the refused deleteAll changed nothing.
    EXPECT_EQ(SqliteConnection(file, 0).select("SELECT count(*) AS n FROM keystore").first().value("n"), 1);
}
