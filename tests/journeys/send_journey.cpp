// Journey 2: sends on every chain through the window. For RUV, the QTK token, Ether,
// the ERC-20 token and Bitcoin: the coin's detail, the send sheet, recipient and
// amount typed, a fee option chosen, the summary confirmed, the password typed. The
// summary shows the fee the sheet showed; the toast says "Sent" and links the
// transaction; the chain applied exactly that transfer and the fee the summary
// showed; the history row appears after the detail's refresh; the address
// book holds the recipient.
#include "journey_fixture.h"

#include <QJsonArray>
#include <QTest>

#include "app/app_config.h"
#include "common/task_helpers.h"
#include "database/personalize_db.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/utils/big_int.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "widget/localization/app_localization.h"

namespace journeys {
namespace {

using ruv_web3::BigInt;

// "1.5 ETH" with `decimals` fraction digits in the smallest unit.
BigInt unitsOf(const QString& shown, int decimals)
{
    const QString number = plainNumber(shown.section(QLatin1Char(' '), 0, 0));
    const QString whole = number.section(QLatin1Char('.'), 0, 0);
    QString fraction = number.section(QLatin1Char('.'), 1);
    fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
    QString digits = whole + fraction;
    // A leading zero would read as octal.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return BigInt((digits.isEmpty() ? QStringLiteral("0") : digits).toStdString());
}

BigInt quantity(const QJsonValue& hex)
{
    return BigInt(hex.toString().toStdString());
}

const BigInt kEtherUnit("1000000000000000000");

} // namespace

TEST_F(Journey, Send)
{
    startLocalnet();
    startPexlo();
    createKey(QStringLiteral("Sender"));
    ASSERT_FALSE(HasFatalFailure());
    addAllCoins();
    ASSERT_FALSE(HasFatalFailure());
    const WalletAddresses wallet = walletAddresses();
    const QString token = localnet->info().value(QStringLiteral("tokenCurrencyId")).toString();
    const QString qtk = localnet->info().value(QStringLiteral("qtkCurrencyId")).toString();
    const QString qtkContract = localnet->info().value(QStringLiteral("qtkContract")).toString();
    const QString qtkPeer = QStringLiteral("0x00000000000007770001");
    const QString ethRpc = localnet->url("ethereum", "infuraJsonRpc");
    const QString ruvRpc = localnet->url("ruvelant", "bgwJsonRpc");
    const QString btcApi = localnet->url("bitcoin", "providerApi");
    const QString ethPeer = "0x" + ruv_web3::hexEncode(ruv_web3::ECKeyPair::generatePair().address());
    ASSERT_TRUE(waitFor([&] { return coinRowText(token, QStringLiteral("walletCoinTotal_")) == "1,000"; }));
    ASSERT_TRUE(waitFor([&] { return coinRowText(qtk, QStringLiteral("walletCoinTotal_")) == "500"; }))
        << coinRowText(qtk, QStringLiteral("walletCoinTotal_")).toStdString();

    struct Case {
        QString currencyId;
        QString netCcyId;
        QString recipient;
        QString amount;
        int feeIndex;
        QString shots;
    };
    const QList<Case> cases{
        {kRuv, kRuv, localnet->info().value("faucetRuvId").toString(), "2", 0, "ruv_"},
        {qtk, kRuv, qtkPeer, "25", 0, "qtk_"},
        {kEther, kEther, ethPeer, "1.5", 1, "eth_"},
        {token, kEther, ethPeer, "25", 1, "token_"},
        {kBitcoin, kBitcoin, localnet->info().value("faucetBitcoinAddress").toString(), "0.1", 1, "btc_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currencyId.toStdString());
        openCoinDetail(c.currencyId);
        ASSERT_FALSE(HasFatalFailure());
        const qsizetype historyBefore =
            runTask(personalizeDb()->findHistories(wallet.pubHash, c.currencyId, 100).get()).size();
        const BigInt ruvBefore = quantity(localnet->rpc(ruvRpc, "ruv_getBalance", {wallet.ruvId, "latest"}));
        const SendResult sent = sendThroughSheet(c.recipient, c.amount, c.feeIndex, c.shots);
        ASSERT_FALSE(sent.hash.isEmpty()) << describeWindow().toStdString();
        EXPECT_EQ(plainNumber(sent.amount.section(QLatin1Char(' '), 0, 0)), c.amount);
        // One fee: the summary shows the fee the sheet showed for the chosen option
        // (the row gives Bitcoin in mBTC, the summary in BTC), and that fee is paid.
        const bool millis = sent.sheetFee.endsWith(QLatin1String(" mBTC"));
        EXPECT_EQ(unitsOf(sent.sheetFee, millis ? 5 : 18), unitsOf(sent.fee, millis ? 8 : 18))
            << sent.sheetFee.toStdString() << " on the sheet, " << sent.fee.toStdString()
            << " in the summary";
        // The toast says what was sent.
        EXPECT_EQ(sent.sent,
                  AppLocalization::tr(QStringLiteral("wallet_send_sent"))
                      .replace(QStringLiteral("{amount}"), c.amount)
                      .replace(QStringLiteral("{coin}"), sent.amount.section(QLatin1Char(' '), 1)));

        if (c.currencyId == kRuv) {
            const BigInt balance =
                quantity(localnet->rpc(ruvRpc, "ruv_getBalance", {wallet.ruvId, "latest"}));
            EXPECT_EQ(balance, BigInt(100) * kEtherUnit - unitsOf(c.amount, 18) - unitsOf(sent.fee, 18))
                << sent.fee.toStdString();
        } else if (c.currencyId == qtk) {
            // The token moved from the wallet to the recipient; the fee the summary
            // showed was paid in RUV; the explorer lists the transfer.
            const auto holding = [&](const QString& ruvId) {
                return quantity(
                    localnet->rpc(ruvRpc, "qtk_getContractAccount", {qtkContract, ruvId, "latest"})
                        .toObject()
                        .value("balance"));
            };
            EXPECT_EQ(holding(wallet.ruvId), BigInt(500) * kEtherUnit - unitsOf(c.amount, 18));
            EXPECT_EQ(holding(qtkPeer), unitsOf(c.amount, 18));
            EXPECT_EQ(quantity(localnet->rpc(ruvRpc, "ruv_getBalance", {wallet.ruvId, "latest"})),
                      ruvBefore - unitsOf(sent.fee, 18))
                << sent.fee.toStdString();
            const QString explorer = localnet->url("ruvelant", "scanApiTestNet");
            const QJsonObject tx = localnet->getJson(explorer + "/main/txs/" + sent.hash).toObject();
            EXPECT_EQ(tx.value("to").toString(), qtkContract);
            EXPECT_EQ(tx.value("type").toString(), "QTK");
            const QJsonArray transfers = localnet
                                             ->getJson(explorer + "/qtk-20/" + qtkContract +
                                                       "/txs?ruvId=" + qtkPeer + "&page=1&size=10")
                                             .toObject()
                                             .value("content")
                                             .toArray();
            ASSERT_EQ(transfers.size(), 1);
            EXPECT_EQ(transfers.at(0).toObject().value("txHash").toString(), sent.hash);
            EXPECT_EQ(transfers.at(0).toObject().value("from").toString(), wallet.ruvId.toLower());
        } else if (c.currencyId == kEther) {
            // The transaction carries the amount, and the gas limit and price whose
            // product the summary showed; the sender paid the gas used at that price.
            const QJsonObject tx = localnet->rpc(ethRpc, "eth_getTransactionByHash", {sent.hash}).toObject();
            EXPECT_EQ(tx.value("to").toString().toLower(), c.recipient.toLower());
            EXPECT_EQ(quantity(tx.value("value")), unitsOf(c.amount, 18));
            EXPECT_EQ(quantity(tx.value("gas")) * quantity(tx.value("gasPrice")), unitsOf(sent.fee, 18))
                << sent.fee.toStdString();
            const QJsonObject receipt =
                localnet->rpc(ethRpc, "eth_getTransactionReceipt", {sent.hash}).toObject();
            const BigInt paid =
                quantity(receipt.value("gasUsed")) * quantity(receipt.value("effectiveGasPrice"));
            EXPECT_EQ(quantity(receipt.value("effectiveGasPrice")), quantity(tx.value("gasPrice")));
            EXPECT_EQ(quantity(localnet->rpc(ethRpc, "eth_getBalance", {wallet.ethereum, "latest"})),
                      BigInt(10) * kEtherUnit - unitsOf(c.amount, 18) - paid);
        } else if (c.currencyId == token) {
            // One Transfer of the amount from the wallet to the recipient; the
            // wallet's token balance went down by it.
            const QString contract = localnet->info().value("tokenContract").toString();
            const QJsonObject receipt =
                localnet->rpc(ethRpc, "eth_getTransactionReceipt", {sent.hash}).toObject();
            EXPECT_EQ(receipt.value("status").toString(), "0x1");
            EXPECT_EQ(receipt.value("to").toString().toLower(), contract.toLower());
            const QJsonArray logs = receipt.value("logs").toArray();
            ASSERT_EQ(logs.size(), 1);
            const QJsonArray topics = logs.at(0).toObject().value("topics").toArray();
            ASSERT_EQ(topics.size(), 3);
            EXPECT_TRUE(topics.at(1).toString().endsWith(wallet.ethereum.mid(2).toLower()));
            EXPECT_TRUE(topics.at(2).toString().endsWith(c.recipient.mid(2).toLower()));
            EXPECT_EQ(quantity(logs.at(0).toObject().value("data")), unitsOf(c.amount, 18));
            const QString call = "0x70a08231" + QString(24, QLatin1Char('0')) + wallet.ethereum.mid(2);
            EXPECT_EQ(quantity(localnet->rpc(ethRpc, "eth_call",
                                             {QJsonObject{{"to", contract}, {"data", call}}, "latest"})),
                      BigInt(1000) * kEtherUnit - unitsOf(c.amount, 18));
        } else {
            const QJsonObject record =
                localnet->getJson(btcApi + "/v1/btc/test3/addrs/" + wallet.bitcoin + "/balance").toObject();
            EXPECT_EQ(BigInt(record.value("final_balance").toInteger()),
                      BigInt(50'000'000) - unitsOf(c.amount, 8) - unitsOf(sent.fee, 8))
                << sent.fee.toStdString();
        }

        // The detail refreshes after the send (its refresh button shows only where
        // an explorer link exists): the history row comes; the address book keeps
        // the recipient.
        if (findNow(QStringLiteral("walletDetailRefresh")))
            ASSERT_TRUE(tap(QStringLiteral("walletDetailRefresh")));
        EXPECT_TRUE(waitFor(
            [&] {
                const QList<HistoryData> rows =
                    runTask(personalizeDb()->findHistories(wallet.pubHash, c.currencyId, 100).get());
                return std::any_of(rows.begin(), rows.end(), [&](const HistoryData& row) {
                    return row.txId.compare(sent.hash, Qt::CaseInsensitive) == 0 ||
                           ("0x" + row.txId).compare(sent.hash, Qt::CaseInsensitive) == 0;
                });
            },
            15000))
            << "history had " << historyBefore << " rows";
        EXPECT_TRUE(find(QStringLiteral("historyRow_") + QString::number(historyBefore), 10000))
            << describeWindow().toStdString();
        shoot(c.shots + QStringLiteral("history"));
        // The address book keeps addresses without their "0x".
        const QString kept = c.recipient.startsWith("0x") ? c.recipient.mid(2) : c.recipient;
        EXPECT_FALSE(runTask(personalizeDb()->findAddress(c.netCcyId, kept).get()).isEmpty())
            << c.recipient.toStdString();

        ASSERT_TRUE(tap(QStringLiteral("walletDetailBack")));
        ASSERT_TRUE(routeIs(QStringLiteral("/wallet_main")));
    }
}

} // namespace journeys
