// Reading one keystore's holding of one coin from fake Ruvelant and Ethereum nodes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include "common/fakes/chain_node_fakes.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "config/network_type.h"
#include "network/api_list.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "network/data/balance_readers.h"
#include "ruv_web3/eth/eth_web3_service.h"
#include "ruv_web3/protocol/web3.h"

using balance_readers::PairBalance;
using fakes::FakeChainNode;
using ruv_web3::BigInt;

namespace {

// The id that keystore() leads to: citizenId "12" padded to sixteen digits, then accountNum 1 as
// the four digits 0001.
const QString kRuvId = QStringLiteral("0x00000000000000120001");
const QString kEthAddress = QStringLiteral("0x00000000000000000000000000000000000000aa");
const QString kToken = QStringLiteral("0x1111111111111111111111111111111111111111");
// Mixed letter case on purpose: a test passes the same address in lower case and expects it to be
// recognised.
const QString kPlatformToken = QStringLiteral("0xAAAAaaaa00000000000000000000000000000001");
const QString kPlatformReceipt = QStringLiteral("0x00000000000000000000000000000000000000bb");
// One whole coin in the smallest unit at 18 decimals, so a reply of 3 * kCoin is expected to read
// as 3.0.
const BigInt kCoin("1000000000000000000");

// The Ethereum address is stored without its "0x", while the requests are expected to carry it.
ruv_keystore::Keystore keystore()
{
    return ruv_keystore::Keystore::fromJson(QJsonObject{
        {"pubHash", "ph1"},
        {"ruvId", QJsonObject{{"citizenId", "12"}, {"accountNum", 1}}},
        {"ethereum", QJsonObject{{"address", kEthAddress.mid(2)}}},
    });
}

// Writes a number as the nodes do in their replies: 255 becomes "0xff", without leading zeros.
QString hex(const BigInt& value)
{
    return QStringLiteral("0x") + QString::fromStdString(value.str(0, std::ios::hex));
}

// The key joins the contract's address and the function's selector, so one contract can answer
// decimals(), receiptAccountOf() and balanceOf() differently within a test.
QString decimalsKey(const QString& at)
{
    return FakeChainNode::ethCallKey(at, fakes::selectorOf("decimals()"));
}
QString receiptKey(const QString& at)
{
    return FakeChainNode::ethCallKey(at, fakes::selectorOf("receiptAccountOf(address)"));
}
QString balanceOfKey(const QString& at)
{
    return FakeChainNode::ethCallKey(at, fakes::selectorOf("balanceOf(address)"));
}

// "to" of each eth_call received, in order.
QStringList callTargets(const FakeChainNode& node)
{
    QStringList targets;
    // Goes over every recorded call whatever its method; one whose first parameter is no object
    // would add an empty string.
    for (const QJsonObject& call : node.calls())
        targets << call.value("params").toArray().at(0).toObject().value("to").toString();
    return targets;
}

class BalanceReaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reader takes the platform token's addresses from the settings, so they are written
        // before any test reads a balance.
        QSettings().setValue("platform_token_contract", kPlatformToken);
        QSettings().setValue("platform_token_receipt_contract", kPlatformReceipt);
        ruvNode.open();
        ethNode.open();
    }

    // The contract is passed without "0x", and an empty one stands for the chain's own coin. The
    // read runs to its end here, and its failure comes out as an exception.
    PairBalance readRuv(const QString& contract)
    {
        return runTask(balance_readers::readRuvelantBalance(ruvNode, contract, keystore()));
    }
    PairBalance readEth(const QString& contract)
    {
        return runTask(balance_readers::readEthereumBalance(ethNode, contract, keystore()));
    }

    // The fakes come before the clients because each client takes its fake's baseUrl() while being
    // constructed; members are built in the order of declaration.
    FakeChainNode ruvFake;
    FakeChainNode ethFake;
    ruv_web3::Web3Service ruvNode{ruvFake.baseUrl(), "0x0000000000000001"};
    ruv_web3::eth::Web3Service ethNode{ethFake.baseUrl()};
};

// The amounts are in whole coins, after division by the coin's decimals, so they are compared as
// doubles with gtest's small tolerance and not bit by bit.
void expectAmounts(const PairBalance& got, double balance, double unconfirmed, double lock, double charge)
{
    EXPECT_DOUBLE_EQ(got.balance, balance);
    EXPECT_DOUBLE_EQ(got.unconfirmedBalance, unconfirmed);
    EXPECT_DOUBLE_EQ(got.lockBalance, lock);
    EXPECT_DOUBLE_EQ(got.chargeBalance, charge);
}

} // namespace

TEST_F(BalanceReaders, PlatformCoinFromTheDeposit)
{
    ruvFake.setResult(
        "ruv_getDeposit", kRuvId,
        QJsonObject{{"account", kRuvId}, {"balance", hex(3 * kCoin)}, {"deposit", hex(2 * kCoin)}});
    const PairBalance got = readRuv(QString());
    // The deposit of 2 coins is expected as the charge balance, the fourth amount, and not as a
    // locked one.
    expectAmounts(got, 3.0, 0.0, 0.0, 2.0);
    EXPECT_EQ(ruvFake.calls().first().value("params").toArray(), (QJsonArray{kRuvId, "latest"}));
    // QJsonObject would write its keys sorted, with "error" first. These three checks hold the
    // body to the order id, result, error.
    EXPECT_TRUE(got.body.startsWith(R"({"id":)")) << got.body.toStdString();
    EXPECT_TRUE(got.body.contains(R"("result":{"account":")")) << got.body.toStdString();
    EXPECT_TRUE(got.body.endsWith(R"("error":null})")) << got.body.toStdString();
}

TEST_F(BalanceReaders, QtkTokenFromTheContractAccount)
{
    ruvFake.setResult("qtk_getContractAccount", "0xc0ffee",
                      QJsonObject{{"balance", hex(5 * kCoin)}, {"lockBalance", hex(kCoin / 4)}});
    // A quarter of a coin is locked, 0.25, and the balance of 5.0 is not reduced by it.
    expectAmounts(readRuv("c0ffee"), 5.0, 0.0, 0.25, 0.0);
    EXPECT_EQ(ruvFake.calls().first().value("params").toArray(), (QJsonArray{"0xc0ffee", kRuvId, "latest"}));
}

TEST_F(BalanceReaders, NodeErrorsFailThePair)
{
    ruvFake.setError("ruv_getDeposit", "", -32000, "no such account");
    try {
        readRuv(QString());
        // FAIL() records the failure and returns from the test; it throws nothing that the catch
        // below could mistake for the expected error.
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        // The message joins the node's code and text with " : ", so both have to survive the way
        // up.
        EXPECT_STREQ(e.what(), "-32000 : no such account");
    }
    // A reply with neither result nor error stands for the parse error -32700.
    ruvFake.setResult("qtk_getContractAccount", "", QJsonValue::Null);
    try {
        readRuv("c0ffee");
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString(e.what()).startsWith("-32700 : ")) << e.what();
    }
}

TEST_F(BalanceReaders, EtherFromTheBalance)
{
    ethFake.setResult("eth_getBalance", kEthAddress, hex(kCoin / 2));
    // Half of 10^18 units is 0.5; plain ether has no unconfirmed, locked or charged part.
    expectAmounts(readEth(QString()), 0.5, 0.0, 0.0, 0.0);
    EXPECT_EQ(ethFake.calls().first().value("params").toArray(), (QJsonArray{kEthAddress, "latest"}));
}

TEST_F(BalanceReaders, TokenFromItsReceiptAccount)
{
    ethFake.setResult("eth_call", decimalsKey(kToken), fakes::abiWordResult(18));
    ethFake.setResult("eth_call", receiptKey(kToken),
                      fakes::abiStringResult(
                          R"({"availableBalance":"1500000000000000000",)"
                          R"("chargeAmount":"2000000000000000000","unlockAmount":"500000000000000000"})"));
    const PairBalance got = readEth(kToken.mid(2));
    // The locked amount is the charge less what is unlocked: 2.0 - 0.5 = 1.5. It equals the
    // available 1.5 by coincidence; the platform token's test, with 2.5 available and no lock,
    // tells the two apart.
    expectAmounts(got, 1.5, 0.0, 1.5, 2.0);
    // The decimals are asked first, then the receipt account, both at the token itself. No third
    // call follows, since balanceOf is needed only when the receipt cannot be read.
    EXPECT_EQ(callTargets(ethFake), (QStringList{kToken, kToken}));
    const QJsonObject receiptCall = ethFake.calls().at(1).value("params").toArray().at(0).toObject();
    EXPECT_EQ(receiptCall.value("from").toString(), kEthAddress);
    // An ABI address argument fills one 32-byte word: 24 zeros and the 40 digits of the address
    // make 64 hex digits after the selector.
    EXPECT_EQ(receiptCall.value("data").toString(),
              fakes::selectorOf("receiptAccountOf(address)") + QString(24, '0') + kEthAddress.mid(2));
    // The first 66 characters are "0x" and one word, the offset of the string. It is the same for
    // every single string result, so it identifies the kind of reply without its text.
    EXPECT_TRUE(got.body.contains(fakes::abiStringResult("").left(66))) << "body is the receipt reply";
}

TEST_F(BalanceReaders, PlatformTokenIsAskedAtTheReceiptContractInAnyLetterCase)
{
    ethFake.setResult("eth_call", decimalsKey(kPlatformToken), fakes::abiWordResult(6));
    ethFake.setResult(
        "eth_call", receiptKey(kPlatformReceipt),
        fakes::abiStringResult(R"({"availableBalance":"2500000","chargeAmount":"0","unlockAmount":"0"})"));
    // With 6 decimals, 2500000 units are 2.5.
    expectAmounts(readEth(kPlatformToken.mid(2).toLower()), 2.5, 0.0, 0.0, 0.0);
    // The decimals still come from the token and only the receipt is asked at the other contract.
    // The first target has the spelling of the setting, not the lower case passed in.
    EXPECT_EQ(callTargets(ethFake), (QStringList{kPlatformToken, kPlatformReceipt}));
}

TEST_F(BalanceReaders, TokenWithoutReceiptAccountFallsBackToBalanceOf)
{
    ethFake.setResult("eth_call", decimalsKey(kToken), fakes::abiWordResult(8));
    ethFake.setResult("eth_call", balanceOfKey(kToken), fakes::abiWordResult(BigInt(123456789)));
    // Each row replaces the receipt reply with another unusable one: a node error, an empty
    // result, and a string that decodes but holds no JSON object.
    const struct {
        const char* name;
        std::function<void()> receipt;
    } receipts[] = {
        {"error", [&] { ethFake.setError("eth_call", receiptKey(kToken), 3, "execution reverted"); }},
        {"empty result", [&] { ethFake.setResult("eth_call", receiptKey(kToken), "0x"); }},
        {"no JSON", [&] { ethFake.setResult("eth_call", receiptKey(kToken), fakes::abiStringResult("12")); }},
    };
    for (const auto& r : receipts) {
        // The count below is for one row, so the calls of the row before must go.
        ethFake.clearCalls();
        r.receipt();
        const PairBalance got = readEth(kToken.mid(2));
        // 123456789 units at 8 decimals are 1.23456789.
        expectAmounts(got, 1.23456789, 0.0, 0.0, 0.0);
        // Decimals, the receipt that could not be used, then balanceOf.
        EXPECT_EQ(ethFake.callCount("eth_call"), 3) << r.name;
        EXPECT_TRUE(got.body.contains(fakes::abiWordResult(BigInt(123456789)))) << r.name;
    }
}

TEST_F(BalanceReaders, UnreadableDecimalsOrBalanceFailThePair)
{
    // With the receipt refused throughout, balanceOf is the last source, and its failure has no
    // further fallback.
    ethFake.setError("eth_call", receiptKey(kToken), 3, "execution reverted");
    ethFake.setResult("eth_call", balanceOfKey(kToken), fakes::abiWordResult(5));
    const struct {
        const char* name;
        QJsonValue decimals;
        QJsonValue balanceOf;
        // Shows where the read stops: unreadable decimals end it after the first call, while an
        // unreadable balanceOf comes third, after the decimals and the receipt.
        int calls;
    } cases[] = {
        {"decimals 0x", "0x", fakes::abiWordResult(5), 1},
        {"decimals not hex", "0xnope", fakes::abiWordResult(5), 1},
        {"decimals missing", QJsonValue::Null, fakes::abiWordResult(5), 1},
        {"balanceOf 0x", fakes::abiWordResult(18), "0x", 3},
        {"balanceOf missing", fakes::abiWordResult(18), QJsonValue::Null, 3},
    };
    for (const auto& c : cases) {
        ethFake.clearCalls();
        ethFake.setResult("eth_call", decimalsKey(kToken), c.decimals);
        ethFake.setResult("eth_call", balanceOfKey(kToken), c.balanceOf);
        EXPECT_ANY_THROW(readEth(kToken.mid(2))) << c.name;
        EXPECT_EQ(ethFake.callCount("eth_call"), c.calls) << c.name;
    }
}

TEST(BitcoinBalanceReader, ReadsTheAddressOfTheSelectedNetwork)
{
    fakes::FakeBitcoinProvider provider;
    // Points the loaded endpoint list at the fake provider, since the client gets its addresses
    // through btc::loadedEndpoints.
    loadApiListFromJson(
        QJsonDocument(QJsonObject{{"bitcoin", QJsonObject{{"providerApi", provider.baseUrl()}}}}).toJson(),
        Network::MAIN_NET);
    qint64 now = 1'700'000'000'000;
    btc::BitcoinProvider client(&btc::loadedEndpoints, [&] { return now += 1000; }); // never throttled
    const auto bitcoinKeystore = ruv_keystore::Keystore::fromJson(QJsonObject{
        {"pubHash", "ph1"}, {"bitcoin", QJsonObject{{"address", "1BoatSLRHtKNngkdXEeobR76b53LETtpyT"}}}});
    // Both addresses come from the one stored address; the flag picks the network's form of it.
    const QString mainAddress = bitcoinKeystore.getBitcoin(true);
    const QString testAddress = bitcoinKeystore.getBitcoin(false);
    provider.setBalance(mainAddress, 150000000, 2500);
    provider.setBalance(testAddress, 7, 0);

    const auto main = runTask(balance_readers::readBitcoinBalance(client, bitcoinKeystore));
    ASSERT_TRUE(main);
    // Amounts arrive in units of 10^-8 coin: 150000000 gives 1.5 and 2500 gives 0.000025. The
    // unconfirmed part is kept apart and not added to the balance.
    expectAmounts(*main, 1.5, 0.000025, 0.0, 0.0);
    EXPECT_EQ(QJsonDocument::fromJson(main->body.toUtf8()).object(),
              (QJsonObject{{"address", mainAddress},
                           {"balance", 150000000},
                           {"unconfirmed_balance", 2500},
                           {"final_balance", 150002500}}));

    setNetwork(Network::TEST_NET);
    const auto test = runTask(balance_readers::readBitcoinBalance(client, bitcoinKeystore));
    // The network is global, so it is set back before the assertion, which would leave the test on
    // failure and pass the test network on to later tests.
    setNetwork(Network::MAIN_NET);
    ASSERT_TRUE(test);
    EXPECT_DOUBLE_EQ(test->balance, 0.00000007);
    EXPECT_EQ(provider.requests().last().path, "/v1/btc/test3/addrs/" + testAddress + "/balance");

    // A reply other than 200 gives nothing.
    provider.setBalanceReply(mainAddress, fakes::Reply{429, "slow down", "text/plain"});
    // Here the failure is an empty optional, not an exception as with the node readers, so callers
    // have to check the result.
    EXPECT_EQ(runTask(balance_readers::readBitcoinBalance(client, bitcoinKeystore)), std::nullopt);
}
