// Fee options per chain, exact prices, and loads that overtake each other.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "common/fakes/fake_http_server.h"
#include "common/fakes/qt_printers.h"
#include "common/task_helpers.h"
#include "config/network_type.h"
#include "flows/send/fee_options.h"
#include "network/api_list.h"
#include "network/bitcoin/bitcoin_provider.h"
#include "ruv_web3/bitcoin/base58.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/qtk/qtk21_struct.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "send/send_fixture.h"

using namespace send_flow;
using namespace send_test;
using fakes::Reply;
using fakes::Request;
using ruv_web3::BigInt;

namespace {

using Status = FeeLoadResult::Status;

// An expected option: the price per unit of gas, or per byte for Bitcoin, in the chain's smallest
// unit, and the wait in seconds.
struct Option {
    QString label;
    BigInt price;
    qint64 estTime;
};

// Compares the options in order. The ASSERTs leave only this helper, and the size check keeps the
// loop from indexing past a shorter result.
void expectOptions(const FeeLoadResult& result, const QList<Option>& expected, int selected)
{
    ASSERT_EQ(result.status, Status::Loaded) << result.error.toStdString();
    ASSERT_EQ(result.options.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.options[i].feeLabel(), expected[i].label);
        EXPECT_EQ(result.options[i].price(), expected[i].price) << i;
        EXPECT_EQ(result.options[i].estTime(), expected[i].estTime) << i;
    }
    EXPECT_EQ(result.selectedIndex, selected);
    // Whatever the number of options, the preselected one must be the normal fee.
    EXPECT_EQ(result.options[selected].feeLabel(), "wallet_send_fee_normal");
}

// Stands three local fakes in for the network: a JSON-RPC node, the gas price feed and the Bitcoin
// provider. The services reach them through lambdas that capture the fixture, so a service made in
// a test must not outlive it.
class FeeOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setNetwork(Network::MAIN_NET);
        btc::setNeedPrint(false);
        const QJsonObject asset{
            {"ethereum", QJsonObject{{"ethPrice", station.baseUrl()}, {"chainId", 1}}},
            {"bitcoin", QJsonObject{{"providerApi", provider.baseUrl()}, {"feeApi", provider.baseUrl()}}}};
        // Points the global endpoint list at the fakes. The list is process-wide, so each test
        // loads it anew.
        loadApiListFromJson(QJsonDocument(asset).toJson(), Network::MAIN_NET);
        services.anyRuvService = [this] {
            return std::make_shared<ruv_web3::Web3Service>(node.baseUrl(), "0x");
        };
        services.ethService = [this] { return std::make_shared<ruv_web3::eth::Web3Service>(node.baseUrl()); };
        services.readUnspents = [this](QString address) { return bitcoin.getUnspents(address); };
        services.readBitcoinFees = [this] { return bitcoin.getFeesRecommended(); };
        services.network = Network::MAIN_NET;
        request.keystore = keystore;
        request.selectedKeystore = keystore;
    }

    // Runs a load to its end with the request as it stands, so tests change the request between
    // calls.
    FeeLoadResult load(FeeService& service) { return runTask(service.takeRecommendFee(request)); }

    fakes::FakeJsonRpcNode node;
    fakes::FakeHttpServer station;
    fakes::FakeHttpServer provider;
    // Constructed before SetUp loads the list, which works because it is handed a function to look
    // the endpoints up with, not the endpoints themselves.
    btc::BitcoinProvider bitcoin{&btc::loadedEndpoints};
    ruv_keystore::Keystore keystore = makeKeystore(privateKey(3));
    SendChainServices services;
    FeeRequest request{CoinServiceInfo(), keystore, keystore, {}, {}};
};

} // namespace

TEST_F(FeeOptionsTest, PlatformHasOneFixedOption)
{
    FeeService service(services);
    request.coin = coin("000000000001", "RUV");
    const FeeLoadResult result = load(service);
    expectOptions(result, {{"wallet_send_fee_normal", BigInt("100000000000"), 2}}, 0);
    EXPECT_EQ(result.transferGas, BigInt(49000));
    // The same price in two scales: 10^11 / 10^9 = 100 fee units, and 10^11 / 10^18 = 0.0000001
    // coins.
    EXPECT_DOUBLE_EQ(result.options[0].feeUnitValue(), 100);
    EXPECT_DOUBLE_EQ(result.options[0].feeValue(), 0.0000001);
    // The price and the gas are both fixed, so the node is not asked at all.
    EXPECT_TRUE(node.calls().isEmpty());

    // A token estimates the longest transfer of its family.
    node.setResult("qtk_getContract", QJsonObject{{"type", "qtk21"}});
    request.coin = coin("000000000777", "TKN", "0123456789abcdef0123");
    // Twenty f digits and the value 2^256 - 1 make the longest arguments this transfer can carry,
    // so the gas derived from them covers shorter transfers too.
    const auto longest = ruv_web3::Qtk21Struct::init(
        21, std::make_unique<ruv_web3::Qtk21Transfer>("0x" + QString(20, 'f'), (BigInt(1) << 256) - 1));
    EXPECT_EQ(load(service).transferGas, ruv_web3::calcQtkNeedGas(*longest));
}

TEST_F(FeeOptionsTest, EthereumFeedGivesFourExactOptions)
{
    // Prices in tenths of a gwei, numbers or texts alike; waits in minutes.
    station.on("/json/ethgasAPI.json", [](const Request&) {
        return Reply::json(QJsonObject{{"safeLow", 100},
                                       {"average", "200"},
                                       {"fast", 255.5},
                                       {"fastest", "1e3"},
                                       {"safeLowWait", 10},
                                       {"avgWait", 1.5},
                                       {"fastWait", "0.5"}});
    });
    FeeService service(services);
    request.coin = coin("010000000002", "ETH");
    const FeeLoadResult result = load(service);
    // A tenth of a gwei is 10^8 wei: "200" becomes 2 × 10^10, 255.5 becomes 25550000000 without
    // rounding, and "1e3" becomes 10^11. Waits turn from minutes into seconds, so 1.5 gives 90.
    // The feed names no wait for the fastest price, which leaves 0.
    expectOptions(result,
                  {{"wallet_send_fee_low", BigInt("10000000000"), 600},
                   {"wallet_send_fee_normal", BigInt("20000000000"), 90},
                   {"wallet_send_fee_high", BigInt("25550000000"), 30},
                   {"wallet_send_fee_highest", BigInt("100000000000"), 0}},
                  1);
    EXPECT_EQ(result.transferGas, BigInt(29000));
    EXPECT_DOUBLE_EQ(result.options[1].feeUnitValue(), 20);
    EXPECT_DOUBLE_EQ(result.options[1].feeValue(), 0.00000002);
}

TEST_F(FeeOptionsTest, EthereumWithoutTheFeedAsksTheNode)
{
    // A failing feed makes the service fall back to the node's single price.
    station.on("/json/ethgasAPI.json", [](const Request&) { return Reply::json(QJsonObject{}, 500); });
    node.setResult("eth_gasPrice", "0x4a817c800"); // 20 gwei
    node.setResult("eth_estimateGas", "0xd6d8");
    node.setResult("eth_call", "0x" + QString(63, '0') + "6"); // the token's decimals()
    FeeService service(services);
    request.coin = coin("010000000009", "TT", QString(40, 'a'));
    const FeeLoadResult result = load(service);
    expectOptions(result, {{"wallet_send_fee_normal", BigInt("20000000000"), 300}}, 0);
    // The node's estimate, 0xd6d8 = 55000, is taken unchanged.
    EXPECT_EQ(result.transferGas, BigInt(0xd6d8));
    EXPECT_EQ(result.decimals, 6); // the scale the sheet and the send use

    // A node without a price offers nothing rather than a free option.
    node.setError("eth_gasPrice", -32000, "down");
    node.setError("eth_estimateGas", -32000, "reverted");
    node.setError("eth_call", -32000, "reverted");
    const FeeLoadResult none = load(service);
    // The load itself still counts as complete. What could not be learned is left empty or unset,
    // so a caller cannot mistake it for a price, size or scale of zero.
    EXPECT_EQ(none.status, Status::Loaded);
    EXPECT_TRUE(none.options.isEmpty());
    EXPECT_FALSE(none.transferGas);
    EXPECT_FALSE(none.decimals);
}

TEST_F(FeeOptionsTest, BitcoinSizesTheTransferAtTheHourlyRate)
{
    const QString myAddress = keystore.getBitcoin(true);
    provider.on("/api/v1/fees/recommended", [](const Request&) {
        return Reply::json(QJsonObject{{"fastestFee", 30}, {"halfHourFee", 25}, {"hourFee", 20}});
    });
    // A key-hash output script is 76a914, the 20-byte hash, then 88ac. mid(1) drops the address's
    // version byte to leave the hash.
    const QByteArray script = QByteArray::fromHex("76a914") +
                              btc::Base58Check::base58ToBytes(myAddress).mid(1) + QByteArray::fromHex("88ac");
    provider.on("/v1/btc/main/addrs/" + myAddress, [script](const Request&) {
        return Reply::json(
            QJsonObject{{"txrefs", QJsonArray{QJsonObject{{"tx_hash", QString(64, '1')},
                                                          {"tx_output_n", 0},
                                                          {"value", 500000},
                                                          {"script", ruv_web3::hexEncode(script)}}}}});
    });
    FeeService service(services);
    request.coin = coin("020000000003", "BTC");
    // 100000 satoshi, which the single output of 500000 covers together with the fee and change.
    request.amountText = "0.001";
    request.recipientText = "1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2";
    const FeeLoadResult result = load(service);
    // The hourly rate becomes the normal option and the fastest rate the high one; the half-hour
    // rate of 25 is not offered. The low option costs 1 satoshi per byte with a wait of 12 hours.
    expectOptions(result,
                  {{"wallet_send_fee_low", 1, 43200},
                   {"wallet_send_fee_normal", 20, 3600},
                   {"wallet_send_fee_high", 30, 1800}},
                  1);
    ASSERT_TRUE(result.transferGas);
    // One input, two key-hash outputs: 225 or 226 bytes with a 70- or 71-byte signature.
    EXPECT_GE(*result.transferGas, 224);
    EXPECT_LE(*result.transferGas, 227);
    // 20 satoshi are 20 / 10^8 = 0.0000002 BTC.
    EXPECT_DOUBLE_EQ(result.options[1].feeValue(), 0.0000002);

    // Another keystore whose outputs are small needs two inputs: a larger size.
    const ruv_keystore::Keystore other = makeKeystore(privateKey(4));
    const QString otherAddress = other.getBitcoin(true);
    const QByteArray otherScript = QByteArray::fromHex("76a914") +
                                   btc::Base58Check::base58ToBytes(otherAddress).mid(1) +
                                   QByteArray::fromHex("88ac");
    // One output of 70000 cannot cover 100000 satoshi. Two make 140000, which leaves 40000 for the
    // fee and change.
    provider.on("/v1/btc/main/addrs/" + otherAddress, [otherScript](const Request&) {
        QJsonArray refs;
        for (int i = 0; i < 2; ++i)
            refs.append(QJsonObject{{"tx_hash", QString(64, QChar('2' + i))},
                                    {"tx_output_n", i},
                                    {"value", 70000},
                                    {"script", ruv_web3::hexEncode(otherScript)}});
        return Reply::json(QJsonObject{{"txrefs", refs}});
    });
    FeeRequest changed = request;
    // Only the selected keystore changes, so its outputs are the ones that must be read and
    // counted.
    changed.selectedKeystore = other;
    const auto resized = runTask(service.takeRecommendFee(changed)).transferGas;
    ASSERT_TRUE(resized);
    // A signed key-hash input takes about 148 bytes: 36 for the outpoint, 1 for the script length,
    // about 107 for the signature script and 4 for the sequence. The range allows for signatures
    // of differing length.
    EXPECT_GE(*resized - *result.transferGas, 145); // one more signed input
    EXPECT_LE(*resized - *result.transferGas, 150);

    // A grouped amount is sized like the same amount typed without grouping (both
    // need the two inputs), as the send reads it.
    FeeRequest grouped = changed;
    grouped.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // 1,000 BTC is far more than the outputs hold, and a size is still returned. Were the grouped
    // text read as 0, one input would do and the size would fall by about 148 bytes.
    grouped.amountText = "1,000";
    FeeRequest plain = grouped;
    plain.amountText = "1000";
    const auto groupedSize = runTask(service.takeRecommendFee(grouped)).transferGas;
    const auto plainSize = runTask(service.takeRecommendFee(plain)).transferGas;
    ASSERT_TRUE(groupedSize && plainSize);
    // Signature lengths may differ between two runs, so the sizes may be up to two bytes apart in
    // either direction.
    EXPECT_LE(ruv_web3::BigInt(*groupedSize - *plainSize).convert_to<long long>(), 2);
    EXPECT_GE(ruv_web3::BigInt(*groupedSize - *plainSize).convert_to<long long>(), -2);

    // An amount that leaves about 300 satoshi over the fee with change (dust) is
    // sized without the change output: one input and one key-hash output.
    FeeRequest noChange = request;
    // 495180 satoshi leave 4820 of the 500000. With change the fee is about 226 × 20 = 4520, and
    // the remaining 300 are too small for an output. Without change about 192 × 20 = 3840 is
    // enough.
    noChange.amountText = "0.0049518";
    const auto noChangeSize = runTask(service.takeRecommendFee(noChange)).transferGas;
    ASSERT_TRUE(noChangeSize);
    // A key-hash output takes 34 bytes, so dropping the change brings 226 down to about 192.
    EXPECT_GE(*noChangeSize, 189);
    EXPECT_LE(*noChangeSize, 193);

    // Outputs that cannot be read end the load with its own status.
    provider.on("/v1/btc/main/addrs/" + myAddress,
                [](const Request&) { return Reply::json(QJsonObject{}, 500); });
    EXPECT_EQ(load(service).status, Status::OutputsUnreadable);
    EXPECT_TRUE(service.current().options.empty()) << "each load starts from an empty list";
}

// The amount text in satoshi, read in the sheet's locale as the send reads it.
TEST(FeeOptionsAmount, BitcoinAmountReadsLikeTheSend)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        QString text;
        QLocale locale;
        BigInt satoshi;
    };
    // Amounts are scaled by 10^8, so 1,000 becomes 10^11. Korean groups digits as English does,
    // while German swaps the point and the comma. Empty, unreadable and negative texts all give 0
    // instead of an error. 0.000000019 is 1.9 satoshi and rounds to 2.
    const Case cases[] = {
        {"0.001", english, 100000},
        {"1,000", english, BigInt("100000000000")},
        {"1,000.5", english, BigInt("100050000000")},
        {"12,345,678.12345678", english, BigInt("1234567812345678")},
        {" 2.5 ", english, 250000000},
        {"1,000.5", korean, BigInt("100050000000")},
        {"1.000,5", german, BigInt("100050000000")},
        {"0.000000019", english, 2}, // past eight digits: rounded as the send rounds
        {"", english, 0},
        {"abc", english, 0},
        {"-1", english, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FeeService::bitcoinAmount(c.text, c.locale), c.satoshi)
            << c.text.toStdString() << " " << c.locale.name().toStdString();
}

TEST_F(FeeOptionsTest, OlderLoadsNeverApplyAndLoadsAreNotDoubled)
{
    node.setResult("qtk_getContract", QJsonObject{{"type", "qtk20"}});
    // The slow replies keep the first load in flight while the calls below overlap it.
    node.setFailMode(fakes::FailMode::SlowReply);
    node.setSlowReplyMs(200);
    request.coin = coin("000000000777", "TKN", "0123456789abcdef0123");
    FeeService service(services);

    // The load starts with the call, before anything waits for its task, so isLoading is true at
    // once.
    auto first = service.takeRecommendFee(request);
    EXPECT_TRUE(service.isLoading());
    // A second request during a running load is turned away as Busy instead of starting another.
    EXPECT_EQ(runTask(service.takeRecommendFee(request)).status, Status::Busy);
    const quint64 generation = service.generation();
    // Ends the loading state at once and raises the generation, although the node's reply is still
    // on its way.
    service.cancel(); // the sheet changed its keystore or closed
    EXPECT_FALSE(service.isLoading());
    // The late reply belongs to an older generation, so it is reported as Stale and its options
    // are not stored.
    EXPECT_EQ(runTask(std::move(first)).status, Status::Stale);
    EXPECT_TRUE(service.current().options.isEmpty());
    EXPECT_GT(service.generation(), generation);

    node.setFailMode(fakes::FailMode::None);
    // A cancelled service stays usable: the next load runs normally and its option becomes the
    // current list.
    const FeeLoadResult fresh = load(service);
    EXPECT_EQ(fresh.status, Status::Loaded);
    EXPECT_EQ(service.current().options.size(), 1);
}

TEST(EthGasStation, ReadsNumbersAndTexts)
{
    // Mixes numbers, numeric texts, one unreadable text and missing fields in a single reply.
    const EthGasStation station = EthGasStation::fromJson(QJsonObject{
        {"fast", "200"}, {"fastest", 300.5}, {"blockNum", "17"}, {"safeLow", "x"}, {"avgWait", 2}});
    EXPECT_DOUBLE_EQ(station.fast(), 200);
    EXPECT_DOUBLE_EQ(station.fastest(), 300.5);
    // An unreadable text and a missing field both read as 0.
    EXPECT_DOUBLE_EQ(station.safeLow(), 0);
    EXPECT_DOUBLE_EQ(station.average(), 0);
    EXPECT_DOUBLE_EQ(station.avgWait(), 2);
    EXPECT_EQ(station.fastWei(), BigInt("20000000000"));
    // 300.5 tenths of a gwei × 10^8 give 30050000000 wei, so the half is kept.
    EXPECT_EQ(station.fastestWei(), BigInt("30050000000"));
    const QJsonObject json = station.toJson().toJsonValue().toObject();
    EXPECT_EQ(json.value("blockNum").toInteger(), 17);
    // All eleven keys are written, including those the input did not have.
    EXPECT_EQ(json.keys().size(), 11);
}

// Loads the real endpoint asset of each network. The chain id goes into Ethereum signatures, so a
// wrong value here would make the network's sends unusable.
TEST(EndpointAssets, NameTheEthereumChainOfEachNetwork)
{
    struct Case {
        Network network;
        std::optional<qint64> chainId;
    };
    const Case cases[] = {
        {Network::MAIN_NET, 1}, {Network::TEST_NET, 11155111}, {Network::DEV_NET, 11155111}};
    for (const Case& c : cases) {
        QFile asset(apiAssetPath(c.network));
        ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
        // Each load replaces the global list, so the chain id has to be read before the next asset
        // is loaded.
        loadApiListFromJson(asset.readAll(), c.network);
        EXPECT_EQ(ethereumApi().chainIdFor(c.network), c.chainId) << networkText(c.network).toStdString();
    }
    // An asset without a chain id names none: nothing is signed for Ethereum then.
    loadApiListFromJson(R"({"ethereum": {"chainId": "1"}})", Network::MAIN_NET);
    // Unlike the feed's figures, a chain id written as text is not accepted; "1" leaves it unset.
    EXPECT_FALSE(ethereumApi().chainIdFor(Network::MAIN_NET));
}
