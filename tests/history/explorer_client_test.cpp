/*
 * Runs apiHandle against a local fake explorer and checks both the parsed bridge response and the
 * requests that were sent. The RUV flow pages through an account's transactions, newest first,
 * until it meets the stored hash; the QTK flow reads a page of token transfers and then fetches
 * the transaction behind each new one. Bad entries and refused replies shorten the result, while
 * an unreadable page or an ill-fitting request throws. The explorer hosts are shared global state,
 * set again before each test.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

#include "common/fakes/explorer_fakes.h"
#include "common/task_helpers.h"
#include "history/explorer_hosts.h"
#include "network/ruvscan_v2/ruvscan_api_client.h"
#include "network/ruvscan_v2/ruvscan_exception.h"
#include "network/ruvscan_v2/ruvscan_response.h"
#include "network/user_agent.h"
#include "ruv_web3/core/json_read.h"

namespace {

const QString kRuvId = QStringLiteral("0x0001000000000012000a");
const QString kPeer = QStringLiteral("0x0001000000000034000b");
const QString kContract = QStringLiteral("0x00c0ffee00000000000000000000000000000001");

QString txHash(int n)
{
    // Pads to 64 hex digits, the length of a real transaction hash: txHash(10) is "0x", 63 zeros
    // and "a".
    return QStringLiteral("0x%1").arg(n, 64, 16, QLatin1Char('0'));
}

// n transactions of the account, newest (0) first.
QList<QJsonObject> accountTxs(int n)
{
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out.append(fakes::explorerTx(txHash(i), kPeer, kRuvId, QStringLiteral("1")));
    return out;
}

QStringList hashesOf(const RuvScanApiBridgeResponse& bridge)
{
    // Order is kept, so comparisons against this list check the sequence as well as the content.
    QStringList out;
    for (const MainTxContent& tx : bridge.txs())
        out.append(tx.hash());
    return out;
}

// Gives each test its own fake explorer and points the test channel at it. A test sets up the
// fake's replies first, then uses call, which blocks until the reply is parsed or rethrows the
// task's error.
class ExplorerClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user agent has to be set before a call, since a test compares the sent header with
        // getUserAgent().
        initUserAgent(PackageInfo{QStringLiteral("Pexlo"), QStringLiteral("1.0.0"), QStringLiteral("7")},
                      DeviceInfo{QStringLiteral("Linux"), QStringLiteral("pc"), QStringLiteral("host"),
                                 QStringLiteral("maker")});
        // Only the test channel reaches the fake; the main channel is a closed port.
        useExplorerHosts(QStringLiteral("http://127.0.0.1:1"), explorer.baseUrl());
    }

    RuvScanApiBridgeResponse call(const ClientRequest& request)
    {
        // The flag true picks the test channel, the second host passed to useExplorerHosts.
        const QJsonObject result = runTask(apiHandle(request, true));
        return RuvScanApiBridgeResponse::fromJson(result);
    }
    QUrlQuery lastQuery() const { return QUrlQuery(explorer.requests().last().query); }

    fakes::FakeExplorerApi explorer;
};

TEST_F(ExplorerClient, CoinFlowWithoutStoredHashTakesTheWholeFirstPage)
{
    explorer.setAccountTxs(kRuvId, accountTxs(3));
    const auto bridge = call(ClientRequest(std::nullopt, kRuvId, QStringLiteral("RUV")));
    EXPECT_EQ(bridge.count(), 3);
    EXPECT_EQ(bridge.requestCount(), 1);
    EXPECT_EQ(hashesOf(bridge), (QStringList{txHash(0), txHash(1), txHash(2)}));
    // The elapsed time varies from run to run, so only its form is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+ ms$")).match(bridge.workingTime()).hasMatch());

    ASSERT_EQ(explorer.requests().size(), 1);
    const fakes::Request& sent = explorer.requests()[0];
    EXPECT_EQ(sent.method, QStringLiteral("GET"));
    EXPECT_EQ(sent.path, QStringLiteral("/main/txs"));
    EXPECT_EQ(sent.query, QStringLiteral("address=") + kRuvId + QStringLiteral("&page=1&size=100"));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(sent.header("User-Agent"), getUserAgent().toUtf8());
    EXPECT_TRUE(sent.body.isEmpty());
}

TEST_F(ExplorerClient, StopsAtTheStoredHash)
{
    explorer.setAccountTxs(kRuvId, accountTxs(5));
    // The stored transaction is itself excluded: with the newest one stored nothing is new, yet
    // one request is needed to find that out.
    const auto newest = call(ClientRequest(txHash(0), kRuvId, QStringLiteral("RUV")));
    EXPECT_EQ(newest.count(), 0);
    EXPECT_EQ(newest.requestCount(), 1);

    const auto two = call(ClientRequest(txHash(2), kRuvId, QStringLiteral("RUV")));
    EXPECT_EQ(hashesOf(two), (QStringList{txHash(0), txHash(1)}));
}

TEST_F(ExplorerClient, PagesOnUntilTheStoredHashWithinTheBound)
{
    struct Case {
        int listed;
        // Counted from 0, so it equals the number of transactions newer than the stored one.
        int storedIndex;
        int expectedPages;
        int expectedCount;
    };
    // Pages hold 100 entries. In the first case index 230 lies on the third page, giving 100 + 100
    // + 30. In the last case the stored hash sits just past the final allowed page, so paging ends
    // at the bound with full pages and the hash unmet.
    const Case cases[] = {
        {250, 230, 3, 230}, // three pages of new transactions
        {250, 99, 1, 99},   // found on the first page
        {150, 400, 2, 150}, // not listed: ends with the listing
        {kRuvScanMaxPages * 100 + 50, kRuvScanMaxPages * 100 + 10, kRuvScanMaxPages, kRuvScanMaxPages * 100},
    };
    for (const Case& c : cases) {
        explorer.setAccountTxs(kRuvId, accountTxs(c.listed));
        // The fake keeps its request log between cases, and the checks below count from zero.
        explorer.clearRequests();
        const auto bridge = call(ClientRequest(txHash(c.storedIndex), kRuvId, QStringLiteral("RUV")));
        EXPECT_EQ(bridge.count(), c.expectedCount) << c.listed << "/" << c.storedIndex;
        EXPECT_EQ(bridge.requestCount(), c.expectedPages);
        // Must be fatal, because the loop below indexes the log by page.
        ASSERT_EQ(explorer.requests().size(), c.expectedPages);
        for (int page = 0; page < c.expectedPages; ++page)
            EXPECT_EQ(QUrlQuery(explorer.requests()[page].query).queryItemValue(QStringLiteral("page")),
                      QString::number(page + 1));
    }
}

TEST_F(ExplorerClient, RefusedPageGivesNothingAndNoError)
{
    explorer.setAccountTxs(kRuvId, accountTxs(3));
    // An error status still counts as a request but ends the paging quietly instead of throwing.
    explorer.setPageReply(1, fakes::Reply{404, "{}"});
    const auto bridge = call(ClientRequest(std::nullopt, kRuvId, QStringLiteral("RUV")));
    EXPECT_EQ(bridge.count(), 0);
    EXPECT_EQ(bridge.requestCount(), 1);

    // A refused later page ends the paging with the pages read before it.
    fakes::FakeExplorerApi paged;
    // The second fake has no forced reply for page 1, so that page succeeds. The next SetUp puts
    // the hosts back.
    useExplorerHosts(QStringLiteral("http://127.0.0.1:1"), paged.baseUrl());
    paged.setAccountTxs(kRuvId, accountTxs(250));
    paged.setPageReply(2, fakes::Reply{500, "{}"});
    // Index 240 would be on page 3, but page 2 is refused: two requests, and the 100 entries of
    // page 1 are kept.
    const auto partial = call(ClientRequest(txHash(240), kRuvId, QStringLiteral("RUV")));
    EXPECT_EQ(partial.requestCount(), 2);
    EXPECT_EQ(partial.count(), 100);
}

TEST_F(ExplorerClient, RewardEntriesCompareByTheirDerivedHash)
{
    // A reward's own hash field is just the text "REWARD", so it is compared by block hash plus
    // transaction index padded to four digits: index 3 gives "0003". The match stops the listing
    // there, leaving the entry before it and dropping the one after.
    const QString blockHash = QStringLiteral("0x") + QString(64, QLatin1Char('c'));
    QJsonObject reward = fakes::explorerTx(QStringLiteral("REWARD"), QStringLiteral("REWARD_NODE"), kRuvId,
                                           QStringLiteral("3"));
    reward.insert(QStringLiteral("blockHash"), blockHash);
    reward.insert(QStringLiteral("transactionIndex"), 3);
    explorer.setAccountTxs(kRuvId, {accountTxs(1)[0], reward, accountTxs(3)[2]});
    const auto bridge =
        call(ClientRequest(blockHash + QStringLiteral("0003"), kRuvId, QStringLiteral("RUV")));
    EXPECT_EQ(hashesOf(bridge), QStringList{txHash(0)});
}

TEST_F(ExplorerClient, MalformedEntryIsSkipped)
{
    QList<QJsonObject> txs = accountTxs(3);
    // Text where a number belongs spoils this entry alone; its neighbours are still returned.
    txs[1].insert(QStringLiteral("transactionIndex"), QStringLiteral("one"));
    explorer.setAccountTxs(kRuvId, txs);
    const auto bridge = call(ClientRequest(std::nullopt, kRuvId, QStringLiteral("RUV")));
    EXPECT_EQ(hashesOf(bridge), (QStringList{txHash(0), txHash(2)}));
}

TEST_F(ExplorerClient, EntryWithAnIntegerWrittenAsFractionIsSkipped)
{
    // The reply text of a transaction whose "status" is written 1.0.
    const auto withFractionStatus = [](const QJsonObject& tx) {
        // The edit is made on the serialized text because QJsonDocument writes a whole-valued
        // double without its fraction, turning 1.0 back into 1.
        return QJsonDocument(tx).toJson(QJsonDocument::Compact).replace("\"status\":1", "\"status\":1.0");
    };
    // The transaction behind a token transfer, read alone.
    explorer.setTokenTransfers(kContract, kRuvId,
                               {fakes::explorerTransfer(txHash(1)), fakes::explorerTransfer(txHash(2))});
    explorer.setTransaction(txHash(1), fakes::explorerTx(txHash(1), kPeer, kRuvId, QStringLiteral("0")));
    explorer.setTransactionReply(
        txHash(2), fakes::Reply{200, withFractionStatus(
                                         fakes::explorerTx(txHash(2), kPeer, kRuvId, QStringLiteral("0")))});
    EXPECT_EQ(hashesOf(call(ClientRequest(std::nullopt, kRuvId, QStringLiteral("QTK"), kContract))),
              QStringList{txHash(1)});

    // An entry of a page.
    const QList<QJsonObject> txs = accountTxs(3);
    // Joined as bytes for the same reason: another pass through QJsonDocument would lose the ".0".
    const QByteArray entries = QJsonDocument(txs[0]).toJson(QJsonDocument::Compact) + ',' +
                               withFractionStatus(txs[1]) + ',' +
                               QJsonDocument(txs[2]).toJson(QJsonDocument::Compact);
    explorer.setPageReply(1, fakes::Reply{200, "{\"totalPages\":1,\"content\":[" + entries + "]}"});
    EXPECT_EQ(hashesOf(call(ClientRequest(std::nullopt, kRuvId, QStringLiteral("RUV")))),
              (QStringList{txHash(0), txHash(2)}));
}

TEST_F(ExplorerClient, PageThatIsNotJsonFailsTheCall)
{
    explorer.setPageReply(1, fakes::Reply{200, "<html>"});
    // A malformed entry is skipped, but a body that cannot be parsed fails the whole call. The
    // forced page reply serves both flows.
    EXPECT_THROW(call(ClientRequest(std::nullopt, kRuvId, QStringLiteral("RUV"))), ruv_web3::TypeError);
    EXPECT_THROW(call(ClientRequest(std::nullopt, kRuvId, QStringLiteral("QTK"), kContract)),
                 ruv_web3::TypeError);
}

TEST_F(ExplorerClient, TokenFlowFetchesTheCarryingTransactions)
{
    // Placed in a request path, this text would change which resource is asked for, so it must
    // never be sent.
    const QString badHash = QStringLiteral("../../main/txs");
    explorer.setTokenTransfers(kContract, kRuvId,
                               {fakes::explorerTransfer(txHash(1)), fakes::explorerTransfer(badHash),
                                fakes::explorerTransfer(txHash(2)), fakes::explorerTransfer(txHash(3)),
                                fakes::explorerTransfer(txHash(4))});
    for (int i = 1; i <= 4; ++i)
        explorer.setTransaction(txHash(i), fakes::explorerTx(txHash(i), kPeer, kRuvId, QStringLiteral("0")));
    explorer.setTransactionReply(txHash(2), fakes::Reply{500, "{}"});

    const auto bridge = call(ClientRequest(txHash(4), kRuvId, QStringLiteral("QTK"), kContract));
    // Three transfers before the stored one, one refused, one with a hash that is no hash.
    EXPECT_EQ(hashesOf(bridge), (QStringList{txHash(1), txHash(3)}));
    // One transfer page plus lookups of hashes 1, 2 and 3. The refused lookup counts, the bad hash
    // costs no request, and the stored hash 4 ends the run before its own lookup.
    EXPECT_EQ(bridge.requestCount(), 4);

    QStringList paths;
    for (const fakes::Request& request : explorer.requests())
        paths.append(request.path + QLatin1Char('?') + request.query);
    // Lookups carry no query, so their joined form ends in a bare question mark.
    EXPECT_EQ(paths, (QStringList{QStringLiteral("/qtk-20/") + kContract + QStringLiteral("/txs?ruvId=") +
                                      kRuvId + QStringLiteral("&page=1&size=100"),
                                  QStringLiteral("/main/txs/") + txHash(1) + QLatin1Char('?'),
                                  QStringLiteral("/main/txs/") + txHash(2) + QLatin1Char('?'),
                                  QStringLiteral("/main/txs/") + txHash(3) + QLatin1Char('?')}));
}

TEST_F(ExplorerClient, TokenFlowStopsAtTheStoredHashOnTheFirstTransfer)
{
    explorer.setTokenTransfers(kContract, kRuvId, {fakes::explorerTransfer(txHash(1))});
    const auto bridge = call(ClientRequest(txHash(1), kRuvId, QStringLiteral("QTK"), kContract));
    EXPECT_EQ(bridge.count(), 0);
    // Only the transfer page is read; no transaction is looked up.
    EXPECT_EQ(bridge.requestCount(), 1);
}

TEST_F(ExplorerClient, TokenPageWithoutContentFails)
{
    // Valid JSON is not enough: a token page lacking its content array is an error, not an empty
    // page.
    explorer.setPageReply(1, fakes::Reply::json(QJsonObject{{QStringLiteral("totalPages"), 1}}));
    EXPECT_THROW(call(ClientRequest(std::nullopt, kRuvId, QStringLiteral("QTK"), kContract)),
                 ruv_web3::TypeError);
}

TEST_F(ExplorerClient, RequestsThatDoNotFitTheirTypeFailBeforeAnyRequest)
{
    struct Case {
        const char* type;
        std::optional<QString> qtkAddress;
        const char* expected; // empty: accepted
    };
    // An empty address counts as none, so QTK rejects it and RUV accepts it. Type names are
    // case-sensitive, and an unknown type is reported as unsupported even when an address is
    // given.
    const Case cases[] = {
        {"RUV", kContract,
         "ParameterException => reason : type is RUV, but not empty 'qtkAddress' parameter."},
        {"QTK", std::nullopt,
         "ParameterException => reason : type is QTK, but empty 'qtkAddress' parameter."},
        {"QTK", QString(), "ParameterException => reason : type is QTK, but empty 'qtkAddress' parameter."},
        {"ruv", std::nullopt, "NotSupportException => reason : not support operation."},
        {"", kContract, "NotSupportException => reason : not support operation."},
        {"RUV", QString(), ""},
    };
    for (const Case& c : cases) {
        explorer.clearRequests();
        // Built outside the try block, so the constructor must accept every combination; the
        // refusal has to come from the call.
        const ClientRequest request(std::nullopt, kRuvId, QLatin1String(c.type), c.qtkAddress);
        if (QLatin1String(c.expected).isEmpty()) {
            EXPECT_NO_THROW(call(request));
            // The accepted request may reach the explorer, so it must not get to the empty-log
            // check below.
            continue;
        }
        try {
            call(request);
            // Without this, a call that returned normally would go unnoticed here.
            ADD_FAILURE() << c.type;
        } catch (const RuvScanException& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QLatin1String(c.expected)))
                << error.what();
        }
        // The refusal must come before any network traffic.
        EXPECT_TRUE(explorer.requests().isEmpty());
    }
}

TEST_F(ExplorerClient, ChannelFollowsTheTestnetFlag)
{
    // Swaps the hosts of SetUp, so the fake now answers for the main channel and the closed port
    // for the test channel.
    useExplorerHosts(explorer.baseUrl(), QStringLiteral("http://127.0.0.1:1"));
    explorer.setAccountTxs(kRuvId, accountTxs(1));
    EXPECT_EQ(RuvScanApiBridgeResponse::fromJson(
                  runTask(apiHandle(ClientRequest(std::nullopt, kRuvId, QStringLiteral("RUV")), false)))
                  .count(),
              1);
    // Unlike an HTTP error status, a failed connection throws; the test leaves the exception type
    // open.
    EXPECT_ANY_THROW(runTask(apiHandle(ClientRequest(std::nullopt, kRuvId, QStringLiteral("RUV")), true)));
}

} // namespace
