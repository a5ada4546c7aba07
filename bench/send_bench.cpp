// The send engine's own cost next to the work it cannot avoid.
//
// Bitcoin: choosing 20 of a keystore's 500 outputs, building and signing the
// transaction, against the 20 bare signatures alone (target: within 1.2×).
// Platform and Ethereum: preparing and signing a transfer against fake nodes on
// 127.0.0.1 that answer at once, against the bare signature plus the same round
// trips made directly (target: within 1.2×).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonObject>

#include "common/fakes/fake_http_server.h"
#include "common/task_helpers.h"
#include "flows/send/bitcoin_sender.h"
#include "flows/send/raw_transaction_util.h"
#include "quiet_stdout.h"
#include "ruv_keystore_loader/src/keystore/bitcoin.h"
#include "ruv_keystore_loader/src/keystore/crypto.h"
#include "ruv_keystore_loader/src/keystore/ethereum.h"
#include "ruv_web3/bitcoin/base58.h"
#include "ruv_web3/bitcoin/btc_raw_transaction.h"
#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/eth/eth_transaction.h"
#include "ruv_web3/protocol/ruv_transaction.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"

using namespace send_flow;
using ruv_web3::BigInt;
using ruv_web3::ECKeyPair;

namespace {

const QByteArray kKey = QByteArray(31, '\x22') + QByteArray(1, '\x07');
const QString kRecipientBtc = QStringLiteral("1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2");
// The fake nodes give this one hash as the answer to every pushed transaction, whatever was
// signed.
const QString kHash = QStringLiteral("0x") + QString(64, QLatin1Char('a'));

// The public key hash, the Ethereum part and the Bitcoin part all come from kKey, so the keystore
// agrees with the key pair the benchmarks sign with. The platform id is a fixed one and is not
// derived from the key.
ruv_keystore::Keystore benchKeystore()
{
    const ruv_keystore::Ethereum ethereum = ruv_keystore::Ethereum::fromPrivateKey(kKey);
    return ruv_keystore::Keystore(ruv_keystore::Crypto::newInstance(),
                                  ruv_web3::hexEncode(ECKeyPair(kKey).pubKeyHash()), ethereum.address(),
                                  ruv_keystore::RuvId(QStringLiteral("00000000000012ab"), 7), ethereum,
                                  ruv_keystore::Bitcoin::fromPrivateKey(kKey), QStringLiteral("id"),
                                  QStringLiteral("bench"), QStringLiteral("0x"), QStringLiteral("0x"), 0, 4);
}

constexpr int kOutputs = 500;
// Shared by the full Bitcoin benchmark and the bare signature one. Both must sign this many times
// per iteration, or their times cannot be compared.
constexpr int kChosen = 20;
constexpr qint64 kRate = 10;

QList<btc::BTCTxUnspent> keystoreOutputs(const QString& script)
{
    QList<btc::BTCTxUnspent> outputs;
    for (int i = 0; i < kOutputs; ++i) {
        btc::BTCTxUnspent output;
        // The counter as 64 hex digits padded with zeros, from ...001 for the first output to
        // ...1f4 for the 500th. Each output so has its own transaction hash, and the repeating
        // index below cannot make two of them equal.
        output.txHash = QStringLiteral("%1").arg(i + 1, 64, 16, QLatin1Char('0'));
        output.txOutputN = i % 3;
        // 7919 and 5000 have no common factor, so the 500 values are all different and lie between
        // 10000 and 14999. The first ones are 10000, 12919, 10838 and 13757, which leaves the list
        // unsorted and gives the choice real ordering work.
        output.value = 10000 + (i * 7919) % 5000; // shuffled values
        output.script = script;
        outputs.append(output);
    }
    return outputs;
}

// The amount for which exactly kChosen outputs (largest first) are taken.
qint64 amountForChosen(QList<btc::BTCTxUnspent> outputs)
{
    // The list was taken by value, so this sorts a copy and the caller's outputs keep their
    // shuffled order.
    std::sort(outputs.begin(), outputs.end(),
              [](const auto& a, const auto& b) { return a.value() > b.value(); });
    qint64 sum = 0;
    for (int i = 0; i < kChosen; ++i)
        sum += outputs[i].value();
    // Takes the fee for a transaction with kChosen inputs off the sum, so the chosen outputs cover
    // the amount and that fee exactly, with nothing to spare. A change to the fee formula in
    // BitcoinSender has to be followed here, or the number chosen may differ.
    return sum - kRate * (BitcoinSender::BTC_TX_BYTES + kChosen * BitcoinSender::BTC_INPUT_BYTES);
}

void BM_BtcChooseBuildSign(benchmark::State& state)
{
    const ECKeyPair key(kKey);
    const QString myAddress = ruv_keystore::Bitcoin::makeAddress(key.compressedPublicKeyBytes(), true);
    // The usual pay-to-public-key-hash script around the key's own hash. Dropping the first byte
    // of the decoded address removes its version, which is not part of the script.
    const QString script = QStringLiteral("76a914") +
                           ruv_web3::hexEncode(btc::Base58Check::base58ToBytes(myAddress).mid(1)) +
                           QStringLiteral("88ac");
    // The outputs and the amount are prepared before the loop, so only choosing, building and
    // signing are timed.
    const QList<btc::BTCTxUnspent> outputs = keystoreOutputs(script);
    const qint64 amount = amountForChosen(outputs);
    QuietStdout quiet;
    for (auto _ : state) {
        const QList<btc::BTCTxUnspent> chosen = BitcoinSender::chooseUnspents(outputs, amount, kRate);
        btc::BTCRawTransaction tx(key);
        qint64 sum = 0;
        for (const auto& unspent : chosen) {
            tx.inputs.append(
                btc::Input(unspent.txOutputN(), unspent.script(), unspent.txHash(), unspent.value()));
            sum += unspent.value();
        }
        tx.outputs.append(btc::Output(kRecipientBtc, btc::AddressType::P2PKH, amount));
        // The outputs come to the sum less 3000, so the transaction pays a fee of 3000. With 20
        // outputs chosen, the change is 10 * (BTC_TX_BYTES + 20 * BTC_INPUT_BYTES) - 3000, which
        // stays positive only while that byte count is above 300.
        tx.outputs.append(btc::Output(myAddress, btc::AddressType::P2PKH, sum - amount - 3000));
        benchmark::DoNotOptimize(tx.signedRawTransaction());
        // With another number of inputs the time could not be set against the 20 bare signatures,
        // so the run is reported as an error.
        if (chosen.size() != kChosen)
            state.SkipWithError("wrong number of outputs chosen");
    }
}
BENCHMARK(BM_BtcChooseBuildSign)->Unit(benchmark::kMillisecond);

// The choice alone, for reading the figures above.
void BM_BtcChooseOnly(benchmark::State& state)
{
    // Nothing is signed here, so a made-up hash of 40 digits is enough for the script.
    const QList<btc::BTCTxUnspent> outputs =
        keystoreOutputs(QStringLiteral("76a914") + QString(40, QLatin1Char('1')) + QStringLiteral("88ac"));
    const qint64 amount = amountForChosen(outputs);
    for (auto _ : state)
        benchmark::DoNotOptimize(BitcoinSender::chooseUnspents(outputs, amount, kRate));
}
BENCHMARK(BM_BtcChooseOnly)->Unit(benchmark::kMicrosecond);

void BM_Btc20BareSignatures(benchmark::State& state)
{
    const ECKeyPair key(kKey);
    // The last byte stays 1, so the hash is not zero even when the loop below sets the first byte
    // to 0.
    QByteArray hash = ruv_web3::padLeft(QByteArray(1, '\x01'), 32);
    for (auto _ : state) {
        for (int i = 0; i < kChosen; ++i) {
            // Gives each of the 20 signatures its own hash; the same 20 come back in every
            // iteration.
            hash[0] = char(i);
            benchmark::DoNotOptimize(btc::Sign::sign(key, hash));
        }
    }
}
BENCHMARK(BM_Btc20BareSignatures)->Unit(benchmark::kMillisecond);

// Fake nodes answering every call at once.
struct Nodes {
    Nodes()
    {
        // Chain id 2 and nonce 5 are also written into the transaction of
        // BM_RuvBareSignAndRoundTrips. Change them together so that both benchmarks sign alike.
        ruv.setResult(
            QStringLiteral("bgw_getMaterials"),
            QJsonObject{{"chainId", 2}, {"forkId", 0}, {"nodeId", "0x00000000000000990001"}, {"nonce", "5"}});
        ruv.setResult(QStringLiteral("ruv_sendRawTransaction"), kHash);
        // 0x539 is 1337, the chain id set in benchServices and used for the bare Ethereum
        // signature.
        eth.setResult(QStringLiteral("eth_chainId"), QStringLiteral("0x539"));
        eth.setResult(QStringLiteral("eth_getTransactionCount"), QStringLiteral("0x5"));
        eth.setResult(QStringLiteral("eth_sendRawTransaction"), kHash);
    }
    fakes::FakeJsonRpcNode ruv;
    fakes::FakeJsonRpcNode eth;
};

Nodes& nodes()
{
    // Created on first use, which is inside a benchmark and so after main has made the
    // QCoreApplication. A global object would start its servers before that. Later calls share the
    // same two nodes.
    static Nodes instance;
    return instance;
}

SendChainServices benchServices()
{
    SendChainServices services;
    const QString ruvUrl = nodes().ruv.baseUrl();
    const QString ethUrl = nodes().eth.baseUrl();
    auto ruvService =
        std::make_shared<ruv_web3::Web3Service>(ruvUrl, QStringLiteral("0x00000000000000990001"));
    auto ethService = std::make_shared<ruv_web3::eth::Web3Service>(ethUrl);
    ruvService->open();
    ethService->open();
    // The lambdas hold the shared pointers by value, so the opened services live as long as any
    // copy of these functions does.
    services.anyRuvService = [ruvService] { return ruvService; };
    services.ethService = [ethService] { return ethService; };
    services.network = Network::TEST_NET;
    services.ethChainId = 1337;
    return services;
}

CoinServiceInfo coinOf(const QString& currencyId)
{
    CoinServiceInfo coin;
    coin.currencyId = currencyId;
    return coin;
}

const QString kRuvRecipient = QStringLiteral("0x00000000000012ab0099");
const QString kEthRecipient = QStringLiteral("0x") + QString(40, QLatin1Char('b'));

void BM_RuvPrepareAndSign(benchmark::State& state)
{
    const RawTransactionUtil util(benchServices());
    const ECKeyPair key(kKey);
    const ruv_keystore::Keystore keystore = benchKeystore();
    const CoinServiceInfo coin = coinOf(QStringLiteral("000000000001"));
    for (auto _ : state) {
        // The gas step is inside the loop because it is part of preparing a transfer; its gas
        // limit and value go straight into the send below.
        const CalcResult calc = runTask(util.calcRuvGas(coin, kRuvRecipient, BigInt(1000)));
        benchmark::DoNotOptimize(
            runTask(util.sendRuvTransaction(coin, {}, calc.gasLimit, BigInt(100000000000), key, keystore,
                                            kRuvRecipient, kRuvRecipient, 0, calc.value)));
    }
}
BENCHMARK(BM_RuvPrepareAndSign)->Unit(benchmark::kMicrosecond);

void BM_RuvBareSignAndRoundTrips(benchmark::State& state)
{
    const SendChainServices services = benchServices();
    const auto service = services.anyRuvService();
    const ECKeyPair key(kKey);
    const QString ruvId = benchKeystore().getRuvId();
    for (auto _ : state) {
        // The answer is awaited for its round trip only. The transaction below uses fixed numbers,
        // so no preparation work slips into the bare figure.
        benchmark::DoNotOptimize(runTask(service->bgw().getMaterials(ruvId)));
        ruv_web3::RuvTransaction tx;
        tx.from = ruvId;
        tx.nonce = 5;
        tx.gasPrice = BigInt(100000000000);
        tx.gasLimit = 49000;
        tx.to = kRuvRecipient;
        tx.value = 1000;
        tx.warrantNodes = {QStringLiteral("0x00000000000000990001")};
        const QByteArray signedTx = key.signMessage(tx.parameters(), 2, 0, ruv_web3::HashAlgorithm::SHA3_256);
        benchmark::DoNotOptimize(runTask(service->ruv().sendRawTransaction(signedTx)));
    }
}
BENCHMARK(BM_RuvBareSignAndRoundTrips)->Unit(benchmark::kMicrosecond);

void BM_EthPrepareAndSign(benchmark::State& state)
{
    const RawTransactionUtil util(benchServices());
    const ECKeyPair key(kKey);
    const ruv_keystore::Keystore keystore = benchKeystore();
    const CoinServiceInfo coin = coinOf(QStringLiteral("010000000002"));
    for (auto _ : state) {
        // Runs to its end before the send starts, since the send needs the gas limit and value it
        // returns.
        const CalcResult calc = runTask(util.calcEthGas(coin, keystore, kEthRecipient, BigInt(1000)));
        benchmark::DoNotOptimize(
            runTask(util.sendEthTransaction(coin, {}, calc.gasLimit, BigInt(20000000000), key, keystore,
                                            kEthRecipient, kEthRecipient, calc.value)));
    }
}
BENCHMARK(BM_EthPrepareAndSign)->Unit(benchmark::kMicrosecond);

// The three calls an Ethereum send cannot skip: chain id, nonce, push.
void BM_EthBareSignAndRoundTrips(benchmark::State& state)
{
    const SendChainServices services = benchServices();
    const auto service = services.ethService();
    const ECKeyPair key(kKey);
    const QString address = benchKeystore().getEthereum();
    for (auto _ : state) {
        // Posted directly with the service's own client, and finished before the nonce is asked
        // for, so the three round trips run one after another.
        benchmark::DoNotOptimize(
            runTask(ruv_web3::eth::postRequest(QUrl(service->nodeUri), QStringLiteral("eth_chainId"),
                                               ruv_web3::OrderedJson::array(), service->client())));
        benchmark::DoNotOptimize(runTask(service->eth().getTransactionCount(address)));
        ruv_web3::eth::EthTransaction tx;
        // The nonce the fake node reports as 0x5, written out so that the reply need not be read.
        tx.nonce = 5;
        tx.gasPrice = BigInt(20000000000);
        tx.gasLimit = 29000;
        tx.to = kEthRecipient;
        tx.value = 1000;
        const QByteArray signedTx =
            key.signMessage(tx.parameters(), 1337, 0, ruv_web3::HashAlgorithm::Keccak256);
        benchmark::DoNotOptimize(runTask(service->eth().sendRawTransaction(signedTx)));
    }
}
BENCHMARK(BM_EthBareSignAndRoundTrips)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The fake nodes and the tasks need a Qt application object, so it is made before any
    // benchmark runs; BENCHMARK_MAIN would not create one.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
