// Building and signing a legacy Bitcoin transaction of 10 inputs and 2 outputs,
// the shape of a typical wallet payment with change.
#include <benchmark/benchmark.h>

#include "quiet_stdout.h"
#include "ruv_web3/bitcoin/btc_raw_transaction.h"
#include "ruv_web3/crypto/ec_key_pair.h"

namespace {

const QString kScript = QStringLiteral("76a914751e76e8199196d454941c45d1b3a323f1433bd688ac");
const QString kRecipient = QStringLiteral("1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH");
const QString kChange = QStringLiteral("bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4");

// The inputs add up to 100045 (ten times 10000, plus 0 to 9) and the outputs to 90000, so 10045 is
// left over as the fee.
btc::BTCRawTransaction buildTransaction(const ruv_web3::ECKeyPair& key)
{
    btc::BTCRawTransaction tx(key);
    // The remainder of i by 6 keeps the repeated character within a to f, which is valid hex.
    // Inputs 0 and 6 share a hash, but their output indexes differ, so no output is spent twice.
    for (int i = 0; i < 10; ++i)
        tx.inputs.append(btc::Input(i, kScript, QString(64, QLatin1Char('a' + i % 6)), 10000 + i));
    tx.outputs.append(btc::Output(kRecipient, btc::AddressType::P2PKH, 60000));
    tx.outputs.append(btc::Output(kChange, btc::AddressType::P2WSH, 30000));
    return tx;
}

void BM_BuildAndSign10In2Out(benchmark::State& state)
{
    const ruv_web3::ECKeyPair key(QByteArray(31, '\0') + QByteArray(1, '\x01'));
    qsizetype size = 0;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            // Built anew in each iteration so that creating the inputs and outputs is timed along
            // with the signing.
            btc::BTCRawTransaction tx = buildTransaction(key);
            const QByteArray signedTx = tx.signedRawTransaction();
            size = signedTx.size();
            benchmark::DoNotOptimize(signedTx.constData());
        }
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_BuildAndSign10In2Out)->Unit(benchmark::kMicrosecond);

void BM_SignOnly10In2Out(benchmark::State& state)
{
    const ruv_web3::ECKeyPair key(QByteArray(31, '\0') + QByteArray(1, '\x01'));
    QuietStdout quiet;
    // Built once before the loop, so the timing covers signing alone; each iteration signs the
    // same object again.
    btc::BTCRawTransaction tx = buildTransaction(key);
    for (auto _ : state)
        benchmark::DoNotOptimize(tx.signedRawTransaction().constData());
}
BENCHMARK(BM_SignOnly10In2Out)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
