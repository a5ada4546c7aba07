// The balance refresh against fake nodes and a fake Bitcoin provider: rows
// written, the result map, and what one failing keystore, coin or chain does.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "app/configured_jobs.h"
#include "common/event_wait.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "network/data/balance_update.h"
#include "network/web3_provider.h"
#include "sync/sync_fixture.h"

using namespace sync_test;
using fakes::FakeChainNode;
using ruv_web3::BigInt;

namespace {

const BigInt kCoin("1000000000000000000");
// Token contracts stand without "0x", as in the coin rows; callKey() adds it.
const QString kToken = QStringLiteral("1111111111111111111111111111111111111111");
const QString kBrokenToken = QStringLiteral("2222222222222222222222222222222222222222");

QString hex(const BigInt& value)
{
    return QStringLiteral("0x") + QString::fromStdString(value.str(0, std::ios::hex));
}
// The "0x" goes in front of the contract because the fake matches the address as sent in the
// request.
QString callKey(const QString& contract, const char* signature)
{
    return FakeChainNode::ethCallKey("0x" + contract, fakes::selectorOf(signature));
}

struct Amounts {
    double balance, unconfirmed, lock, charge;
};

// The replies set here already hold failures: the second keystore has no deposit account, one
// token's decimals are unreadable, and only the first Bitcoin address has a balance. A test that
// passes allCoins() therefore meets pairs that fail beside pairs that succeed.
class BalanceUpdate : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        ruvNode.setResult(
            "ruv_getDeposit", kRuvId1,
            QJsonObject{{"account", kRuvId1}, {"balance", hex(3 * kCoin)}, {"deposit", hex(2 * kCoin)}});
        ruvNode.setError("ruv_getDeposit", kRuvId2, -32000, "account not found");
        ruvNode.setResult("qtk_getContractAccount", "0xc0ffee",
                          QJsonObject{{"balance", hex(5 * kCoin)}, {"lockBalance", hex(kCoin / 4)}});
        ethNode.setResult("eth_getBalance", kEth1, hex(kCoin / 2));
        ethNode.setResult("eth_getBalance", kEth2, hex(kCoin));
        ethNode.setResult("eth_call", callKey(kToken, "decimals()"), fakes::abiWordResult(6));
        // The refused receipt sends the reader on to balanceOf, where 2,500,000 units at 6
        // decimals give 2.5.
        ethNode.setError("eth_call", callKey(kToken, "receiptAccountOf(address)"), 3, "execution reverted");
        ethNode.setResult("eth_call", callKey(kToken, "balanceOf(address)"), fakes::abiWordResult(2'500'000));
        ethNode.setResult("eth_call", callKey(kBrokenToken, "decimals()"), "0x");
        bitcoin.setBalance(kBtc1, 150'000'000, 2'500);
    }

    // The first two digits of an id select the chain: 00 Ruvelant, 01 Ethereum, 02 Bitcoin.
    // Nothing reads 03, so that coin checks that an unknown chain is passed over. An empty
    // contract means the chain's own coin.
    QList<CoinInfoData> allCoins() const
    {
        return {coinRow("000000000001", "RUV"),
                coinRow("000000000123", "QTK", "c0ffee"),
                coinRow("010000000002", "ETH"),
                coinRow("010000000009", "TOK", kToken),
                coinRow("010000000010", "BRK", kBrokenToken),
                coinRow("020000000003", "BTC"),
                coinRow("030000000001", "XYZ")};
    }

    // Reads the table itself, so the tests check what was written and not only the map that
    // updateBalance() returns. No row gives nullopt.
    std::optional<BalanceData> stored(const QString& pubHash, const QString& currencyId)
    {
        const QList<SqlRow> rows =
            runTask(personal
                        .customSelect("SELECT * FROM balance WHERE pub_hash = ? AND currency_id = ?",
                                      {pubHash, currencyId}, {"balance"})
                        .get());
        if (rows.isEmpty())
            return std::nullopt;
        return BalanceData::fromData(rows.first());
    }

    qint64 storedCount()
    {
        return runTask(personal.customSelect("SELECT COUNT(*) AS n FROM balance", {}, {"balance"}).get())
            .first()
            .value("n")
            .toLongLong();
    }
};

} // namespace

TEST_F(BalanceUpdate, EveryPairOfEveryChainIsStored)
{
    // Planted for the one Ruvelant pair the node will refuse, with a balance of 9 that no reply
    // contains, so an overwritten or deleted row would show.
    BalanceData earlier;
    earlier.pubHash = "ph2";
    earlier.currencyId = "000000000001";
    earlier.balance = 9.0;
    earlier.body = "{}";
    runTask(personal.insertOnConflictUpdate(personal.balance(), earlier));

    const BalanceMap map = runTask(updateBalance(personal, nodes(), {keystore1(), keystore2()}, allCoins()));

    // Seven coins and two keystores make 14 pairs. Six give nothing: the refused deposit, the
    // broken token twice, the unknown Bitcoin address and the unknown chain twice. The other eight
    // are named as currency id, "-", pubHash.
    EXPECT_EQ(map.keys(),
              (QStringList{"000000000001-ph1", "000000000123-ph1", "000000000123-ph2", "010000000002-ph1",
                           "010000000002-ph2", "010000000009-ph1", "010000000009-ph2", "020000000003-ph1"}));
    const struct {
        const char* pubHash;
        const char* currencyId;
        Amounts amounts;
    } expected[] = {
        {"ph1", "000000000001", {3.0, 0, 0, 2.0}},
        {"ph1", "000000000123", {5.0, 0, 0.25, 0}},
        {"ph2", "000000000123", {5.0, 0, 0.25, 0}},
        {"ph1", "010000000002", {0.5, 0, 0, 0}},
        {"ph2", "010000000002", {1.0, 0, 0, 0}},
        {"ph1", "010000000009", {2.5, 0, 0, 0}},
        {"ph2", "010000000009", {2.5, 0, 0, 0}},
        {"ph1", "020000000003", {1.5, 0.000025, 0, 0}},
        // A keystore the node refused keeps its earlier row.
        {"ph2", "000000000001", {9.0, 0, 0, 0}},
    };
    for (const auto& e : expected) {
        const auto row = stored(e.pubHash, e.currencyId);
        ASSERT_TRUE(row) << e.pubHash << " " << e.currencyId;
        // A null column reads as -1, which no expected amount equals, so a value that was not
        // written cannot pass for 0.
        EXPECT_DOUBLE_EQ(row->balance.value_or(-1), e.amounts.balance) << e.currencyId;
        EXPECT_DOUBLE_EQ(row->unconfirmedBalance.value_or(-1), e.amounts.unconfirmed) << e.currencyId;
        EXPECT_DOUBLE_EQ(row->lockBalance.value_or(-1), e.amounts.lock) << e.currencyId;
        EXPECT_DOUBLE_EQ(row->chargeBalance.value_or(-1), e.amounts.charge) << e.currencyId;
        const QString key = QString(e.currencyId) + "-" + e.pubHash;
        // The planted row is in the table but not in the map, as this run did not read it; the
        // other rows must be equal in both places.
        if (map.contains(key))
            EXPECT_EQ(map.value(key), *row) << key.toStdString();
    }
    // The unreadable token, the Bitcoin address the provider does not know and the
    // coin of no known chain have no rows.
    EXPECT_EQ(storedCount(), 9);
    EXPECT_FALSE(stored("ph1", "010000000010"));
    EXPECT_FALSE(stored("ph2", "020000000003"));

    // One request per pair; three for the token without receipt account, one for
    // the token whose decimals cannot be read.
    EXPECT_EQ(ruvNode.calls().size(), 4);
    EXPECT_EQ(ethNode.callCount("eth_getBalance"), 2);
    // Two keystores each: three calls for the token that falls back to balanceOf and one for the
    // broken token, 8 in all.
    EXPECT_EQ(ethNode.callCount("eth_call"), 3 * 2 + 1 * 2);
    // The address without a balance is asked for as well; it fails on the reply, not before the
    // request.
    EXPECT_EQ(bitcoin.requests().size(), 2);
}

TEST_F(BalanceUpdate, ACoinsRowsAreStoredTogether)
{
    // A watch of the table never sees one keystore's row of a coin without the
    // other's: each coin's rows come in one transaction.
    QList<qsizetype> seen;
    // The subscription is held in a variable so that the watch lasts through the update. Each
    // notification adds the number of rows then in the table.
    const Subscription watch =
        personal.allBalance().watch([&](const QList<BalanceData>& rows) { seen.append(rows.size()); });
    const BalanceMap map =
        runTask(updateBalance(personal, nodes(), {keystore1(), keystore2()},
                              {coinRow("000000000123", "QTK", "c0ffee"), coinRow("010000000002", "ETH")}));
    // Notifications can still be on their way when the update returns, so they are awaited before
    // the list is judged.
    settleWatches();
    EXPECT_EQ(map.size(), 4);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), 4);
    // Two keystores add two rows for each coin, so sizes such as 0, 2 and 4 are fine. A 1 or 3
    // would mean that a coin's rows were committed one by one.
    for (const qsizetype count : seen)
        EXPECT_EQ(count % 2, 0) << count << " rows seen";
}

TEST_F(BalanceUpdate, BodiesAreTheRepliesTheValuesCameFrom)
{
    const BalanceMap map = runTask(updateBalance(personal, nodes(), {keystore1()}, allCoins()));
    const QJsonObject deposit = QJsonDocument::fromJson(map.value("000000000001-ph1").body.toUtf8()).object();
    EXPECT_EQ(deposit.value("result").toObject().value("deposit").toString(), hex(2 * kCoin));
    EXPECT_TRUE(deposit.value("error").isNull());
    // Three calls led to this amount, but the body kept is that of balanceOf, not of the decimals
    // or the refused receipt.
    const QJsonObject balanceOf =
        QJsonDocument::fromJson(map.value("010000000009-ph1").body.toUtf8()).object();
    EXPECT_EQ(balanceOf.value("result").toString(), fakes::abiWordResult(2'500'000));
    const QJsonObject btc = QJsonDocument::fromJson(map.value("020000000003-ph1").body.toUtf8()).object();
    EXPECT_EQ(btc, (QJsonObject{{"address", kBtc1},
                                {"balance", 150'000'000},
                                {"unconfirmed_balance", 2'500},
                                {"final_balance", 150'002'500}}));
}

TEST_F(BalanceUpdate, FailuresAreLoggedThroughTheirChainsGate)
{
    startLogCapture();
    // The second keystore alone meets both a refused deposit and the tokens' failures, so one run
    // yields all the messages below.
    runTask(updateBalance(personal, nodes(), {keystore2()}, allCoins()));
    const QString log = stopLogCapture();
    EXPECT_TRUE(log.contains("-32000 : account not found")) << log.toStdString();
    EXPECT_TRUE(log.contains("erc call [decimals] response : ")) << log.toStdString();
    // A refused receipt is logged even though the token's balance is then read through balanceOf.
    EXPECT_TRUE(log.contains("3 : execution reverted")) << log.toStdString();
    // The map's text starts with the QTK coin because the refused deposit, whose key would sort
    // before it, has no entry.
    EXPECT_TRUE(log.contains("balance map : {\"000000000123-ph2\":{\"pub_hash\":\"ph2\""))
        << log.toStdString();
}

TEST_F(BalanceUpdate, AFailingBitcoinReadSkipsOnlyThatKeystore)
{
    // The status is 200, so the failure lies in reading the body and not in the reply's code.
    bitcoin.setBalanceReply(kBtc1, fakes::Reply{200, "not json", "application/json"});
    // SetUp() gives this address no balance, so it needs one here to show that the second keystore
    // is still read: 7 units are 0.00000007.
    bitcoin.setBalance(kBtc2, 7, 0);
    const BalanceMap map = runTask(
        updateBalance(personal, nodes(), {keystore1(), keystore2()}, {coinRow("020000000003", "BTC")}));
    EXPECT_EQ(map.keys(), (QStringList{"020000000003-ph2"}));
    EXPECT_DOUBLE_EQ(stored("ph2", "020000000003")->balance.value_or(-1), 0.00000007);
}

// A chain whose node answers 500 is named in the map, coin by coin; the other
// chains are stored and not named, and its earlier rows stay.
TEST_F(BalanceUpdate, ACoinThatCouldNotBeReadIsNamed)
{
    const QList<CoinInfoData> coins{coinRow("000000000001", "RUV"), coinRow("010000000002", "ETH"),
                                    coinRow("010000000009", "TOK", kToken), coinRow("020000000003", "BTC")};
    // The first run, with all nodes answering, writes the rows that the second one must leave
    // alone.
    runTask(updateBalance(personal, nodes(), {keystore1()}, coins));
    ethNode.on("/", [](const fakes::Request&) {
        return fakes::Reply::json(QJsonObject{{"error", "busy"}}, 500);
    });
    const BalanceMap map = runTask(updateBalance(personal, nodes(), {keystore1()}, coins));
    // Both Ethereum coins are named, ether and the token, each by its currency id alone, without
    // the keystore.
    EXPECT_EQ(map.failedCoins(), (QStringList{"010000000002", "010000000009"}));
    EXPECT_EQ(map.keys(), (QStringList{"000000000001-ph1", "020000000003-ph1"}));
    EXPECT_DOUBLE_EQ(stored("ph1", "010000000002")->balance.value_or(-1), 0.5) << "the earlier row stays";
}

TEST_F(BalanceUpdate, AnEmptyRegistryEndsTheRunKeepingWhatWasWritten)
{
    // The empty second argument leaves no Ruvelant node to look up, while Ethereum keeps its
    // address.
    Web3Provider::initialize(ethNode.baseUrl(), {});
    // The order matters: ether is read and stored first, so there is a written row to keep when
    // the next coin's lookup throws.
    const QList<CoinInfoData> coins{coinRow("010000000002", "ETH"), coinRow("000000000001", "RUV")};
    try {
        runTask(updateBalance(personal, nodes(), {keystore1()}, coins));
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        // Unlike a failed read, which costs only its own pair, this error leaves updateBalance()
        // itself.
        EXPECT_STREQ(e.what(), "not initialized.");
    }
    EXPECT_TRUE(stored("ph1", "010000000002"));
    EXPECT_FALSE(stored("ph1", "000000000001"));
}

TEST_F(BalanceUpdate, EdgeCasesOfTheInputLists)
{
    startLogCapture();
    EXPECT_TRUE(runTask(updateBalance(personal, nodes(), {}, allCoins())).isEmpty());
    EXPECT_TRUE(runTask(updateBalance(personal, nodes(), {keystore1()}, {})).isEmpty());
    const QString log = stopLogCapture();
    // Both empty runs still log their map, hence two matches, though neither sends a request to
    // the nodes.
    EXPECT_EQ(log.count("balance map : {}"), 2) << log.toStdString();
    EXPECT_TRUE(ruvNode.calls().isEmpty());
    EXPECT_TRUE(ethNode.calls().isEmpty());

    // A currency id with "0x" still selects its chain; two rows of one keystore
    // give one entry and one row.
    const BalanceMap map = runTask(
        updateBalance(personal, nodes(), {keystore1(), keystore1()}, {coinRow("0x010000000002", "ETH")}));
    // The prefix is gone from the key, so "0x010000000002" and "010000000002" name the same entry.
    // The keystore given twice is asked for twice, but the second result replaces the first.
    EXPECT_EQ(map.keys(), (QStringList{"010000000002-ph1"}));
    EXPECT_EQ(ethNode.callCount("eth_getBalance"), 2);
    EXPECT_EQ(storedCount(), 1);

    // A body that is no JSON object ends the run.
    CoinInfoData broken = coinRow("010000000002", "ETH");
    // Valid JSON, but an array. A coin whose body cannot be used ends the run with an exception
    // and is not skipped like a failed read.
    broken.body = "[]";
    EXPECT_ANY_THROW(runTask(updateBalance(personal, nodes(), {keystore1()}, {broken})));
}

TEST_F(BalanceUpdate, AllUpdateBalanceRefreshesTheShownCoinsOfEveryKeystore)
{
    // allUpdateBalance() is given no lists; it takes the keystores and coins from the services
    // database, so they are stored there first.
    for (const KeystoreData& row : {keystore2(), keystore1()})
        runTask(services.insertOnConflictUpdate(services.keystore(), row));
    for (const CoinInfoData& row :
         {coinRow("010000000002", "ETH", {}, 3), coinRow("000000000123", "QTK", "c0ffee", 1),
          coinRow("000000000001", "RUV", {}, 1000)})
        runTask(services.insertOnConflictUpdate(services.coinInfo(), row));

    const BalanceMap map = runTask(allUpdateBalance(services, personal, nodes()));
    EXPECT_EQ(map.keys(),
              (QStringList{"000000000123-ph1", "000000000123-ph2", "010000000002-ph1", "010000000002-ph2"}));
    // A missing key alone could also come from a failed read, as with the second keystore's
    // deposit. No request at all shows that the RUV coin was left out before reading.
    EXPECT_EQ(ruvNode.callCount("ruv_getDeposit"), 0);
}
