// The history synchronisation against fake explorer, account API and Bitcoin
// provider, writing into a real personalize database.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "common/fakes/explorer_fakes.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "config/network_type.h"
#include "data/coin_service_info.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "network/api_list.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "network/data/history_sync.h"
#include "network/ruvscan_v2/ruvscan_request.h"
#include "network/user_agent.h"
#include "ruv_web3/qtk/qtk20_struct.h"
#include "ruv_web3/utils/bytes_ext.h"

namespace {

// The fixtures tie together: keystoreRow files its wallet under this hash, and rows and row look
// stored history up by it, so both sides have to use the same value.
const QString kPubHash = QStringLiteral("ph1");
// The last four digits are the account number and the sixteen before them the citizen id, both in
// hexadecimal. keystoreRow gives the same identity as citizenId "12" and accountNum 10, and 10 is
// 000a here. Change one and the other must follow, or the fake explorer has no list for the
// address that is asked for.
const QString kRuvId = QStringLiteral("0x0000000000000012000a");
const QString kPeer = QStringLiteral("0x0001000000000034000b");
const QString kEthAddress = QStringLiteral("0x7e5f4552091a69125d5dfcb7b8c2659029395bdf");
const QString kBtcAddress = QStringLiteral("1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH");
// Contracts are kept without 0x, the form the coin list carries. Requests use the prefixed form,
// so the token tests add 0x before they register replies.
const QString kQtkContract = QStringLiteral("00c0ffee00000000000000000000000000000001");
const QString kErcContract = QStringLiteral("dac17f958d2ee523a2206206994597c13d831ec7");
const QString kAccountKey = QStringLiteral("K3Y");

// The two leading digits decide which source a coin is read from: 00 goes to the explorer, 01 to
// the account API and 02 to the Bitcoin provider. RunsThatReachNoSource uses 03, which reaches
// none of them.
const QString kRuvCoin = QStringLiteral("000000000001");
const QString kQtkCoin = QStringLiteral("000000000101");
const QString kEthCoin = QStringLiteral("010000000002");
const QString kErcCoin = QStringLiteral("010000000102");
const QString kBtcCoin = QStringLiteral("020000000003");

// Pads to 64 hexadecimal digits, so hash(26) is 0x, sixty-two zeros and 1a. A distinct n gives a
// distinct key, which lets the tests name a stored row by its number.
QString hash(int n)
{
    return QStringLiteral("0x%1").arg(n, 64, 16, QLatin1Char('0'));
}

QString jsonText(const QJsonObject& json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// The body carries one address for each chain. The Ethereum address goes in without its 0x, yet
// the account API is expected to be asked with it, so the prefix has to be put back on the way
// from keystore to request.
KeystoreData keystoreRow()
{
    KeystoreData row;
    row.pubHash = kPubHash;
    row.body = jsonText(QJsonObject{
        {QStringLiteral("pubHash"), kPubHash},
        {QStringLiteral("ruvId"), QJsonObject{{QStringLiteral("citizenId"), QStringLiteral("12")},
                                              {QStringLiteral("accountNum"), 10}}},
        {QStringLiteral("ethereum"), QJsonObject{{QStringLiteral("address"), kEthAddress.mid(2)}}},
        {QStringLiteral("bitcoin"), QJsonObject{{QStringLiteral("address"), kBtcAddress}}},
    });
    return row;
}

// Builds the row through the same JSON parsing as a coin-list reply. With no contract argument the
// member is still present, as an empty string; the entry that lacks the member altogether is
// covered by CoinsWithoutContractMemberReadTheCoinsOwnHistory.
CoinInfoData coinRow(const QString& currencyId, const QString& contract = {})
{
    QJsonObject coin{{QStringLiteral("currencyId"), currencyId},
                     {QStringLiteral("dapp_symbol"), QStringLiteral("SYM")},
                     {QStringLiteral("dapp_type"), QStringLiteral("TYPE")},
                     {QStringLiteral("contract"), contract}};
    return CoinInfoData::fromCoinServiceInfo(CoinServiceInfo::fromJson(coin), 1);
}

// A platform transaction at minute `minute` of 4 March 2021, 12:00 UTC onwards.
QJsonObject platformTx(int n, const QString& from, const QString& to, const QString& value, int minute)
{
    return fakes::explorerTx(hash(n), from, to, value,
                             QStringLiteral("2021-03-04T12:%1:00").arg(minute, 2, 10, QLatin1Char('0')));
}

// Value is in wei and time in epoch seconds, both sent as text. The fixed gas figures give the fee
// the tests expect: 1000000000 times 21000 is 21000000000000 wei, or 0.000021 ether.
QJsonObject etherItem(int n, const QString& from, const QString& to, const QString& value,
                      const QString& status, qint64 time)
{
    return QJsonObject{{QStringLiteral("hash"), hash(n)},
                       {QStringLiteral("from"), from},
                       {QStringLiteral("to"), to},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("gasPrice"), QStringLiteral("1000000000")},
                       {QStringLiteral("gasUsed"), QStringLiteral("21000")},
                       {QStringLiteral("txreceipt_status"), status},
                       {QStringLiteral("timeStamp"), QString::number(time)},
                       {QStringLiteral("input"), QStringLiteral("0x")}};
}

class HistorySync : public ::testing::Test {
protected:
    // Network and user agent are process-wide state, so they are set again before each test
    // instead of being inherited from the last one. The fakes are members and already exist here,
    // which is why their base URLs can be used. The test channel gets an address no fake serves,
    // so a request sent to the wrong channel does not show up among the recorded ones.
    void SetUp() override
    {
        setNetwork(Network::MAIN_NET);
        initUserAgent(PackageInfo{QStringLiteral("Pexlo"), QStringLiteral("1.0.0"), QStringLiteral("7")},
                      DeviceInfo{QStringLiteral("Linux"), QStringLiteral("pc"), QStringLiteral("host"),
                                 QStringLiteral("maker")});
        useExplorers(explorer.baseUrl(), QStringLiteral("http://127.0.0.1:1"));
    }

    // The endpoints of the fakes, with the given explorer API hosts of the two channels.
    void useExplorers(const QString& mainNet, const QString& testNet)
    {
        // The URL already holds a query with the key. The sync has to append its own parameters to
        // it, which is why apikey comes first in the parameter lists expected below.
        const QString scan = account.baseUrl() + QStringLiteral("/api?apikey=") + kAccountKey;
        const QJsonObject asset{
            {"ruvelant", QJsonObject{{"scanApiMainNet", mainNet}, {"scanApiTestNet", testNet}}},
            {"ethereum", QJsonObject{{"scan", scan}}},
            {"bitcoin", QJsonObject{{"providerApi", provider.baseUrl()}}},
        };
        // Loaded as main net even for the test-network case. Both channels' hosts are in the list,
        // and setNetwork later decides which one is read.
        loadApiListFromJson(QJsonDocument(asset).toJson(), Network::MAIN_NET);
    }

    // Runs one whole synchronisation for the single test wallet and waits for it. An exception
    // from the run comes out of this call, and the failure tests depend on that.
    void sync(const QList<CoinInfoData>& coins)
    {
        runTask(updateHistories(db, bitcoin, {keystoreRow()}, coins));
    }
    // Rows come back newest first, so index 0 is the latest transaction. The tests that index into
    // the result rely on this order.
    QList<HistoryData> rows(const QString& currencyId)
    {
        return runTask(db.findHistories(kPubHash, currencyId, 10000).get());
    }
    // Gives an empty optional when there is no such row. txId must be in its stored form, which
    // keeps the 0x of hash(n) even though stored addresses lose theirs.
    std::optional<HistoryData> row(const QString& currencyId, const QString& txId)
    {
        return runTask(db.findHistory(kPubHash, currencyId, txId).getSingleOrNull());
    }

    // Declared before db because members are destroyed in reverse order: the database is closed
    // before the directory holding its file is removed.
    QTemporaryDir dir;
    PersonalizeDb db{Network::MAIN_NET, dir.path()};
    fakes::FakeExplorerApi explorer;
    fakes::FakeAccountApi account;
    fakes::FakeHttpServer provider;
    // Takes the endpoint lookup as a function, not as a value, since members are constructed
    // before SetUp loads the endpoint list.
    btc::BitcoinProvider bitcoin{&btc::loadedEndpoints};
};

TEST_F(HistorySync, PlatformCoinRowsAndTheirNextPagingKey)
{
    const QString blockHash = QStringLiteral("0x") + QString(64, QLatin1Char('d'));
    // A reward has no transaction hash or sender address of its own, just the words REWARD and
    // REWARD_NODE. Its row needs a key made from other fields, here the block hash and the
    // transaction index.
    QJsonObject reward = platformTx(0, QStringLiteral("REWARD_NODE"), kRuvId, QStringLiteral("0.5"), 30);
    reward.insert(QStringLiteral("hash"), QStringLiteral("REWARD"));
    reward.insert(QStringLiteral("blockHash"), blockHash);
    reward.insert(QStringLiteral("transactionIndex"), 26);
    QJsonObject malformed = platformTx(9, kPeer, kRuvId, QStringLiteral("1"), 20);
    // A space in place of the T makes the time unreadable. The record sits between two good ones,
    // so the test also shows that the records after it are still stored.
    malformed.insert(QStringLiteral("timestamp"), QStringLiteral("2021-03-04 12:20:00"));
    explorer.setAccountTxs(kRuvId, {reward, platformTx(2, kRuvId, kPeer, QStringLiteral("1.5"), 25),
                                    malformed, platformTx(1, kPeer, kRuvId, QStringLiteral("2"), 10)});

    sync({coinRow(kRuvCoin)});

    // Four records do not fill a page of 100, so no second page is asked for.
    ASSERT_EQ(explorer.requests().size(), 1);
    EXPECT_EQ(explorer.requests()[0].path, QStringLiteral("/main/txs"));
    EXPECT_EQ(explorer.requests()[0].query,
              QStringLiteral("address=") + kRuvId + QStringLiteral("&page=1&size=100"));

    const QList<HistoryData> stored = rows(kRuvCoin);
    ASSERT_EQ(stored.size(), 3); // the malformed record alone is left out
    const HistoryData& rewardRow = stored[0];
    // The key is the block hash followed by the index as four hexadecimal digits: 26 becomes 001a.
    // The word REWARD would be the same for different rewards and could not tell their rows apart.
    EXPECT_EQ(rewardRow.txId, blockHash + QStringLiteral("001a"));
    // The sender word REWARD_NODE is stored as a fixed address, so the column holds an address for
    // rewards too.
    EXPECT_EQ(rewardRow.address, QStringLiteral("00010000000000030002"));
    EXPECT_EQ(rewardRow.recipient, kRuvId.mid(2));
    EXPECT_DOUBLE_EQ(*rewardRow.amount, 0.5);
    EXPECT_EQ(rewardRow.txDt.toSecsSinceEpoch(),
              QDateTime(QDate(2021, 3, 4), QTime(12, 30), Qt::UTC).toSecsSinceEpoch());

    const HistoryData& sent = stored[1];
    EXPECT_EQ(sent.txId, hash(2));
    EXPECT_EQ(sent.address, kRuvId.mid(2));
    EXPECT_EQ(sent.recipient, kPeer.mid(2));
    EXPECT_DOUBLE_EQ(*sent.amount, 1.5);
    EXPECT_DOUBLE_EQ(*sent.fee, 0.000021);
    EXPECT_EQ(sent.status, 1);
    // The column is set and empty here. A Bitcoin row leaves it unset, as
    // BitcoinRowsSkipUnconfirmedTransactions checks.
    EXPECT_EQ(sent.data, QString());

    const HistoryData& received = stored[2];
    EXPECT_EQ(received.address, kPeer.mid(2));
    EXPECT_EQ(received.recipient, kRuvId.mid(2));

    // Next run: the newest stored row is the reward, whose key is its block hash
    // and index; only what came after it is new.
    reward.insert(QStringLiteral("hash"), QStringLiteral("REWARD_AGAIN"));
    explorer.setAccountTxs(kRuvId, {platformTx(3, kPeer, kRuvId, QStringLiteral("4"), 40), reward,
                                    platformTx(2, kRuvId, kPeer, QStringLiteral("1.5"), 25)});
    explorer.clearRequests();
    sync({coinRow(kRuvCoin)});
    EXPECT_EQ(explorer.requests().size(), 1);
    const QList<HistoryData> after = rows(kRuvCoin);
    // Three rows from the first run plus hash(3). The repeated reward and hash(2) add nothing.
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[0].txId, hash(3));
}

// Stores the oldest of 250 transactions, then offers the whole list. The second run has to walk
// back through the pages until it meets that row.
TEST_F(HistorySync, PlatformCoinPagesOnToTheStoredRow)
{
    // The list runs newest first, from hash(1000) at 12:59 down to hash(751) at 12:10. Dividing i
    // by 5 puts five transactions in each minute and keeps the minute in range: for i = 249 it is
    // 59 - 49 = 10.
    QList<QJsonObject> txs;
    for (int i = 0; i < 250; ++i)
        txs.append(platformTx(1000 - i, kPeer, kRuvId, QStringLiteral("1"), 59 - i / 5));
    explorer.setAccountTxs(kRuvId, txs.mid(249)); // the oldest one is stored first
    sync({coinRow(kRuvCoin)});
    ASSERT_EQ(rows(kRuvCoin).size(), 1);

    explorer.setAccountTxs(kRuvId, txs);
    explorer.clearRequests();
    sync({coinRow(kRuvCoin)});
    // Pages one and two hold 100 new transactions each, and page three the last 50, with the
    // stored one at its end. A run that stopped after a full page would leave a gap that later
    // runs, stopping at the newest row, would not fill.
    EXPECT_EQ(explorer.requests().size(), 3);
    EXPECT_EQ(rows(kRuvCoin).size(), 250);
}

// A token history takes two steps: the transfer list gives the hashes, and each transaction is
// then fetched for its input. Both transactions have the value 0, so an amount can come from
// nowhere but the encoded call in that input.
TEST_F(HistorySync, QtkTokenRowsComeFromTheTransferPayload)
{
    using namespace ruv_web3;
    const QString contract = QStringLiteral("0x") + kQtkContract;
    // Takes over the method object and returns the call as 0x-prefixed hexadecimal, the form of a
    // transaction's input field.
    const auto payload = [](std::unique_ptr<Qtk20Method> method) {
        return QStringLiteral("0x") + hexEncode(Qtk20Struct(std::move(method)).encodeParameters());
    };
    QJsonObject sent = platformTx(1, kRuvId, contract, QStringLiteral("0"), 10);
    sent.insert(QStringLiteral("input"),
                payload(std::make_unique<Qtk20Transfer>(kPeer, BigInt("2500000000000000000"))));
    // A transferFrom call, which moves tokens between two named accounts. It is stored too, but
    // its recipient and amount are not taken from the payload, as the checks on hash(2) show.
    QJsonObject other = platformTx(2, kRuvId, contract, QStringLiteral("0"), 20);
    other.insert(QStringLiteral("input"),
                 payload(std::make_unique<Qtk20TransferFrom>(kPeer, kRuvId, BigInt("1000000000000000000"))));
    explorer.setTokenTransfers(contract, kRuvId,
                               {fakes::explorerTransfer(hash(2)), fakes::explorerTransfer(hash(1))});
    explorer.setTransaction(hash(1), sent);
    explorer.setTransaction(hash(2), other);

    sync({coinRow(kQtkCoin, kQtkContract)});

    QStringList paths;
    for (const fakes::Request& request : explorer.requests())
        paths.append(request.path);
    // The order matters as well as the set: the list comes first, then the transactions in the
    // order it names them, newest first.
    EXPECT_EQ(paths,
              (QStringList{QStringLiteral("/qtk-20/") + contract + QStringLiteral("/txs"),
                           QStringLiteral("/main/txs/") + hash(2), QStringLiteral("/main/txs/") + hash(1)}));
    const auto transfer = row(kQtkCoin, hash(1));
    ASSERT_TRUE(transfer);
    // The payload counts in units of 10^-18, so 2500000000000000000 becomes 2.5.
    EXPECT_DOUBLE_EQ(*transfer->amount, 2.5);
    EXPECT_EQ(transfer->recipient, kPeer.mid(2));
    const auto thirdParty = row(kQtkCoin, hash(2));
    ASSERT_TRUE(thirdParty);
    // The payload says 1000000000000000000, that is 1 token, yet the row holds 0 and an empty
    // recipient.
    EXPECT_DOUBLE_EQ(*thirdParty->amount, 0);
    EXPECT_EQ(thirdParty->recipient, QString());

    // The next run stops at the newest stored transfer: nothing is fetched again.
    explorer.clearRequests();
    sync({coinRow(kQtkCoin, kQtkContract)});
    // The one request is the transfer list. Its first entry is already stored, so no transaction
    // is looked up.
    EXPECT_EQ(explorer.requests().size(), 1);
    EXPECT_EQ(rows(kQtkCoin).size(), 2);
}

// Covers the three receipt states the account API can report, 1, 0 and empty, and what a second
// run does to rows that are already stored.
TEST_F(HistorySync, EtherRowsFromTheAccountApi)
{
    const QString peer = QStringLiteral("0x00000000000000000000000000000000000000bb");
    account.setTxList(kEthAddress,
                      {etherItem(3, kEthAddress, peer, QStringLiteral("1500000000000000000"),
                                 QStringLiteral("1"), 1614862000),
                       etherItem(2, peer, kEthAddress, QStringLiteral("100"), QString(), 1614861500),
                       etherItem(1, peer, kEthAddress, QStringLiteral("2000000000000000000"),
                                 QStringLiteral("0"), 1614861000)});
    sync({coinRow(kEthCoin)});

    ASSERT_EQ(account.requests().size(), 1);
    EXPECT_EQ(account.requests()[0].path, QStringLiteral("/api"));
    EXPECT_EQ(account.requests()[0].header("Content-Type"), QByteArray("application/json"));
    // Compares names, values and order. There is no page parameter in this first request; it
    // appears from the second page on, as AccountApiPagesOnToTheStoredRows checks.
    EXPECT_EQ(fakes::FakeAccountApi::queryItems(account.requests()[0]),
              (QList<std::pair<QString, QString>>{{QStringLiteral("apikey"), kAccountKey},
                                                  {QStringLiteral("module"), QStringLiteral("account")},
                                                  {QStringLiteral("action"), QStringLiteral("txlist")},
                                                  {QStringLiteral("address"), kEthAddress},
                                                  {QStringLiteral("tag"), QStringLiteral("latest")},
                                                  {QStringLiteral("startBlock"), QStringLiteral("0")},
                                                  {QStringLiteral("endBlock"), QStringLiteral("99999999")},
                                                  {QStringLiteral("offset"), QStringLiteral("100")},
                                                  {QStringLiteral("sort"), QStringLiteral("desc")}}));

    // The item with an empty receipt status is left out; the others are rows.
    ASSERT_EQ(rows(kEthCoin).size(), 2);
    const auto sent = row(kEthCoin, hash(3));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 1);
    EXPECT_EQ(sent->address, kEthAddress.mid(2));
    EXPECT_EQ(sent->recipient, peer.mid(2));
    EXPECT_DOUBLE_EQ(*sent->amount, 1.5);
    EXPECT_DOUBLE_EQ(*sent->fee, 0.000021);
    EXPECT_EQ(sent->txDt.toSecsSinceEpoch(), 1614862000);
    // A failed transaction is kept as a row with status 0. That is different from an empty status,
    // which gives no row.
    EXPECT_EQ(row(kEthCoin, hash(1))->status, 0);

    // Next run: a new item is added, the failed one rewritten with its new status,
    // the succeeded one left alone.
    QJsonObject changedSent =
        etherItem(3, kEthAddress, peer, QStringLiteral("9"), QStringLiteral("1"), 1614862000);
    // hash(3) returns with the value 9 in place of 1.5 ether, to show whether a succeeded row is
    // written again. hash(1) changes its status from 0 to 1. hash(2) is not in this list at all.
    account.setTxList(kEthAddress,
                      {etherItem(4, peer, kEthAddress, QStringLiteral("1"), QStringLiteral("1"), 1614863000),
                       changedSent,
                       etherItem(1, peer, kEthAddress, QStringLiteral("2000000000000000000"),
                                 QStringLiteral("1"), 1614861000)});
    sync({coinRow(kEthCoin)});
    // The two earlier rows plus hash(4).
    EXPECT_EQ(rows(kEthCoin).size(), 3);
    EXPECT_DOUBLE_EQ(*row(kEthCoin, hash(3))->amount, 1.5);
    EXPECT_EQ(row(kEthCoin, hash(1))->status, 1);
}

TEST_F(HistorySync, AccountApiPagesOnToTheStoredRows)
{
    const QString peer = QStringLiteral("0x00000000000000000000000000000000000000bb");
    QList<QJsonObject> items;
    for (int i = 0; i < 150; ++i)
        items.append(
            etherItem(500 - i, peer, kEthAddress, QStringLiteral("1"), QStringLiteral("1"), 1614900000 - i));
    // Stores the ten oldest items, hash(360) down to hash(351), so the next run finds nothing it
    // knows on its first page.
    account.setTxList(kEthAddress, items.mid(140));
    sync({coinRow(kEthCoin)});
    ASSERT_EQ(rows(kEthCoin).size(), 10);

    account.setTxList(kEthAddress, items);
    account.clearRequests();
    sync({coinRow(kEthCoin)});
    // The first page brings 100 unknown items, so a second is needed. That one holds the other 50,
    // including the ten stored ones, and the run ends there with 140 new rows.
    ASSERT_EQ(account.requests().size(), 2);
    EXPECT_FALSE(QUrlQuery(account.requests()[0].query).hasQueryItem(QStringLiteral("page")));
    EXPECT_EQ(QUrlQuery(account.requests()[1].query).queryItemValue(QStringLiteral("page")),
              QStringLiteral("2"));
    EXPECT_EQ(rows(kEthCoin).size(), 150);
}

TEST_F(HistorySync, Erc20RowsFromTheAccountApi)
{
    const QString contract = QStringLiteral("0x") + kErcContract;
    // The item has no txreceipt_status, unlike an ether item, and the row is still expected with
    // status 1. The sender 0xaa is short on purpose of the check below: the prefix goes, and no
    // padding is added.
    account.setTokenTx(contract, kEthAddress,
                       {QJsonObject{{QStringLiteral("hash"), hash(7)},
                                    {QStringLiteral("from"), QStringLiteral("0xaa")},
                                    {QStringLiteral("to"), kEthAddress},
                                    {QStringLiteral("value"), QStringLiteral("1500000")},
                                    {QStringLiteral("tokenDecimal"), QStringLiteral("6")},
                                    {QStringLiteral("gasPrice"), QStringLiteral("2000000000")},
                                    {QStringLiteral("gasUsed"), QStringLiteral("50000")},
                                    {QStringLiteral("timeStamp"), QStringLiteral("1614861000")}}});
    sync({coinRow(kErcCoin, kErcContract)});

    ASSERT_EQ(account.requests().size(), 1);
    // Unlike the ether list, the token list sends page=1 with its first request, and it has no tag
    // or block range.
    EXPECT_EQ(fakes::FakeAccountApi::queryItems(account.requests()[0]),
              (QList<std::pair<QString, QString>>{{QStringLiteral("apikey"), kAccountKey},
                                                  {QStringLiteral("module"), QStringLiteral("account")},
                                                  {QStringLiteral("action"), QStringLiteral("tokentx")},
                                                  {QStringLiteral("contractaddress"), contract},
                                                  {QStringLiteral("address"), kEthAddress},
                                                  {QStringLiteral("page"), QStringLiteral("1")},
                                                  {QStringLiteral("offset"), QStringLiteral("100")},
                                                  {QStringLiteral("sort"), QStringLiteral("desc")}}));
    const auto transfer = row(kErcCoin, hash(7));
    ASSERT_TRUE(transfer);
    // Scaled by the item's own tokenDecimal: 1500000 divided by 10^6 is 1.5. The fee is still paid
    // in ether, 2000000000 times 50000 wei, which is 0.0001.
    EXPECT_DOUBLE_EQ(*transfer->amount, 1.5);
    EXPECT_DOUBLE_EQ(*transfer->fee, 0.0001);
    EXPECT_EQ(transfer->status, 1);
    EXPECT_EQ(transfer->address, QStringLiteral("aa"));
}

// The API answers, but with an error whose result is a text where a list is expected. The run
// treats this as no history and ends normally, whereas a reply with HTTP status 500 makes it fail.
TEST_F(HistorySync, AccountApiErrorReplyPassesTheKeystoreOver)
{
    account.setReply(
        fakes::Reply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("0")},
                                       {QStringLiteral("message"), QStringLiteral("NOTOK")},
                                       {QStringLiteral("result"), QStringLiteral("Invalid API Key")}}));
    EXPECT_NO_THROW(sync({coinRow(kEthCoin)}));
    EXPECT_TRUE(rows(kEthCoin).isEmpty());
}

// Fees are in satoshi, so 1000 is stored as 0.00001. An empty blockHash marks the transaction as
// unconfirmed; confidence is the same for each one built here and so cannot be what separates
// them.
QJsonObject btcTx(const QString& txHash, const QString& blockHash, const QJsonArray& inputs,
                  const QJsonArray& outputs)
{
    return QJsonObject{{QStringLiteral("block_hash"), blockHash},
                       {QStringLiteral("hash"), txHash},
                       {QStringLiteral("fees"), 1000},
                       {QStringLiteral("received"), QStringLiteral("2021-03-04T12:30:00.123Z")},
                       {QStringLiteral("confidence"), 0.98},
                       {QStringLiteral("inputs"), inputs},
                       {QStringLiteral("outputs"), outputs}};
}

// Inputs and outputs name their amount differently, output_value and value, so the caller passes
// the key that fits the side it builds.
QJsonObject btcPart(const char* valueKey, const QString& address, qint64 value)
{
    return QJsonObject{{QStringLiteral("addresses"), QJsonArray{address}}, {QLatin1String(valueKey), value}};
}

TEST_F(HistorySync, BitcoinRowsSkipUnconfirmedTransactions)
{
    // b1 spends 100000 satoshi from the wallet: 60000 go to P, 39000 return as change and 1000 are
    // the fee. b2 pays the wallet but is in no block yet.
    const QJsonArray txs{
        btcTx(QStringLiteral("b1"), QStringLiteral("00000000000000000001"),
              {btcPart("output_value", kBtcAddress, 100000)},
              {btcPart("value", QStringLiteral("P"), 60000), btcPart("value", kBtcAddress, 39000)}),
        btcTx(QStringLiteral("b2"), QString(), {btcPart("output_value", QStringLiteral("A"), 5000)},
              {btcPart("value", kBtcAddress, 4000)}),
    };
    provider.on(QStringLiteral("/v1/btc/main/addrs/") + kBtcAddress + QStringLiteral("/full"),
                [txs](const fakes::Request&) {
                    return fakes::Reply::json(
                        QJsonObject{{QStringLiteral("address"), kBtcAddress}, {QStringLiteral("txs"), txs}});
                });
    sync({coinRow(kBtcCoin)});

    const QList<HistoryData> stored = rows(kBtcCoin);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].txId, QStringLiteral("b1"));
    EXPECT_EQ(stored[0].address, kBtcAddress);
    // The first output's address, then the number of further outputs, here the one that carries
    // the change.
    EXPECT_EQ(stored[0].recipient, QStringLiteral("P + 1"));
    // 60000 satoshi are 0.0006. The change of 39000 is left out of the amount sent.
    EXPECT_DOUBLE_EQ(*stored[0].amount, 0.0006);
    EXPECT_DOUBLE_EQ(*stored[0].fee, 0.00001);
    EXPECT_FALSE(stored[0].data);
}

// Bitcoin stands first in the coin list and its provider refuses with 429. The platform row is
// stored all the same, and the exception reaches the caller after that.
TEST_F(HistorySync, BitcoinFailureKeepsTheOtherChainsRows)
{
    explorer.setAccountTxs(kRuvId, {platformTx(1, kPeer, kRuvId, QStringLiteral("2"), 10)});
    provider.on(QStringLiteral("/v1/btc/main/addrs/") + kBtcAddress + QStringLiteral("/full"),
                [](const fakes::Request&) {
                    return fakes::Reply{429, "limit"};
                });
    EXPECT_THROW(sync({coinRow(kBtcCoin), coinRow(kRuvCoin)}), btc::APINotResponding);
    EXPECT_EQ(rows(kRuvCoin).size(), 1);
}

// An account API that answers 500 is a source that did not answer, as a
// failing Bitcoin provider is: the run stores the other chains' rows and fails.
TEST_F(HistorySync, AnAccountApiThatDoesNotAnswerFailsTheRunAfterTheOthers)
{
    explorer.setAccountTxs(kRuvId, {platformTx(1, kPeer, kRuvId, QStringLiteral("2"), 10)});
    // The body is well-formed JSON, so it is the HTTP status 500 that turns this into a failure.
    // Compare AccountApiErrorReplyPassesTheKeystoreOver, where the same API reports an error in
    // its body and the run goes through.
    account.setReply(
        fakes::Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("busy")}}, 500));
    EXPECT_ANY_THROW(sync({coinRow(kEthCoin), coinRow(kRuvCoin)}));
    EXPECT_EQ(rows(kRuvCoin).size(), 1);
    EXPECT_TRUE(rows(kEthCoin).isEmpty());
}

TEST_F(HistorySync, RunsThatReachNoSource)
{
    // A coin of an unknown chain is passed over without an error. The run after it has known coins
    // but no keystore, hence no address to ask about.
    sync({coinRow(QStringLiteral("030000000001"))});
    runTask(updateHistories(db, bitcoin, {}, {coinRow(kRuvCoin), coinRow(kEthCoin), coinRow(kBtcCoin)}));
    EXPECT_TRUE(explorer.requests().isEmpty());
    EXPECT_TRUE(account.requests().isEmpty());
    EXPECT_TRUE(provider.requests().isEmpty());

    // A keystore body that is not a keystore ends the run before anything is stored.
    explorer.setAccountTxs(kRuvId, {platformTx(1, kPeer, kRuvId, QStringLiteral("2"), 10)});
    KeystoreData broken = keystoreRow();
    broken.body = QStringLiteral("not json");
    // The good keystore comes first and its explorer reply is ready, yet it gets no row either.
    // Keystore bodies therefore have to be read before the first row is written.
    EXPECT_ANY_THROW(runTask(updateHistories(db, bitcoin, {keystoreRow(), broken}, {coinRow(kRuvCoin)})));
    EXPECT_TRUE(rows(kRuvCoin).isEmpty());
}

TEST_F(HistorySync, TestNetworksReadTheTestExplorer)
{
    // The hosts are swapped against SetUp: the fake now serves the test channel, and main net
    // points at an address no fake serves.
    useExplorers(QStringLiteral("http://127.0.0.1:1"), explorer.baseUrl());
    explorer.setAccountTxs(kRuvId, {platformTx(1, kPeer, kRuvId, QStringLiteral("2"), 10)});
    // Both passes write into the same database. The second one meets the row of the first, so it
    // still makes one request but adds no row.
    for (Network network : {Network::TEST_NET, Network::DEV_NET}) {
        setNetwork(network);
        explorer.clearRequests();
        sync({coinRow(kRuvCoin)});
        EXPECT_EQ(explorer.requests().size(), 1);
    }
    // The network is process-wide. Tests of this fixture set it in SetUp, but others in the same
    // process may not.
    setNetwork(Network::MAIN_NET);
    EXPECT_EQ(rows(kRuvCoin).size(), 1);
}

// A coin-list entry that leaves "contract" out (or sends null) is the chain's own
// coin, not a token.
TEST_F(HistorySync, CoinsWithoutContractMemberReadTheCoinsOwnHistory)
{
    explorer.setAccountTxs(kRuvId, {platformTx(1, kPeer, kRuvId, QStringLiteral("2"), 10)});
    const QString ethPeer = QStringLiteral("0x00000000000000000000000000000000000000bb");
    account.setTxList(kEthAddress, {etherItem(1, ethPeer, kEthAddress, QStringLiteral("100"),
                                              QStringLiteral("1"), 1614861000)});
    // Undefined stands for a missing member and Null for an explicit null. isNull is false for
    // Undefined, which is how the trace text tells the two passes apart.
    for (const QJsonValue& contract : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)}) {
        SCOPED_TRACE(contract.isNull() ? "null" : "absent");
        QList<CoinInfoData> coins;
        for (const QString& id : {kRuvCoin, kEthCoin}) {
            QJsonObject coin{{QStringLiteral("currencyId"), id},
                             {QStringLiteral("dapp_symbol"), QStringLiteral("SYM")},
                             {QStringLiteral("dapp_type"), QStringLiteral("TYPE")}};
            if (!contract.isUndefined())
                coin.insert(QStringLiteral("contract"), contract);
            coins.append(CoinInfoData::fromCoinServiceInfo(CoinServiceInfo::fromJson(coin), 1));
        }
        // Requests are counted for each pass, so the fakes' records are emptied. The stored rows
        // stay, and the second pass must not double them.
        explorer.clearRequests();
        account.clearRequests();
        sync(coins);
        ASSERT_EQ(explorer.requests().size(), 1);
        EXPECT_EQ(explorer.requests()[0].path, QStringLiteral("/main/txs"));
        ASSERT_EQ(account.requests().size(), 1);
        // A coin taken for a token would ask for tokentx here, and for a transfer list under
        // /qtk-20/ at the explorer.
        EXPECT_TRUE(account.requests()[0].query.contains(QStringLiteral("action=txlist")));
        EXPECT_EQ(rows(kRuvCoin).size(), 1);
        EXPECT_EQ(rows(kEthCoin).size(), 1);
    }
}

} // namespace
