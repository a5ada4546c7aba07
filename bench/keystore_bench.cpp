// Unlocking a keystore at the default cost (scrypt N = 2^18, r = 8, p = 1):
// derive on a worker, check the MAC, decrypt on a second worker, with either
// scrypt routine, against one bare libscrypt call of the same parameters. The
// ratio of an unlock to the bare call is the wrappers' overhead.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QCoreApplication>

#include <QCoro/QCoroTask>
#include <libscrypt.h>

#include "ruv_keystore_loader/src/keystore/crypto.h"

using namespace ruv_keystore;

namespace {

const QString kPassword = QStringLiteral("correct horse battery staple");

// A block at the default parameters holding a 32-byte key.
const Crypto& defaultBlock()
{
    static const Crypto block = [] {
        const Crypto fresh = Crypto::newInstance();
        const QByteArray key = fresh.getKdfParams().deriveKey(kPassword, true);
        const QByteArray ciphertext = fresh.getCipherParams().encrypt(key, QByteArray(32, '\x5a'));
        return Crypto(fresh.getCipherParams(), ciphertext, fresh.getKdfParams(),
                      Crypto::makeMac(key, ciphertext));
    }();
    return block;
}

bool bareLibscrypt()
{
    const ScryptKdfParams& kdf = defaultBlock().getKdfParams();
    const QByteArray password = kPassword.toUtf8();
    QByteArray out(32, '\0');
    const int result = libscrypt_scrypt(
        reinterpret_cast<const uint8_t*>(password.constData()), static_cast<size_t>(password.size()),
        reinterpret_cast<const uint8_t*>(kdf.getSalt().constData()),
        static_cast<size_t>(kdf.getSalt().size()), static_cast<uint64_t>(kdf.getN()),
        static_cast<uint32_t>(kdf.getR()), static_cast<uint32_t>(kdf.getP()),
        reinterpret_cast<uint8_t*>(out.data()), static_cast<size_t>(out.size()));
    benchmark::DoNotOptimize(out.data());
    return result == 0;
}

// Derive on a worker, check the MAC, decrypt on a worker.
bool unlock(bool native)
{
    const Crypto& block = defaultBlock();
    const QByteArray key =
        QCoro::waitFor(_asyncDeriveKey({block.toJson().toJsonValue().toObject(), kPassword.toUtf8(), native}));
    if (!block.verifyWithKdf(key))
        return false;
    const QByteArray secret = QCoro::waitFor(block.asyncDecrypt(key));
    benchmark::DoNotOptimize(secret.constData());
    return true;
}

void BM_BareLibscrypt(benchmark::State& state)
{
    for (auto _ : state) {
        if (!bareLibscrypt())
            state.SkipWithError("libscrypt refused the parameters");
    }
}

void BM_UnlockNative(benchmark::State& state)
{
    for (auto _ : state) {
        if (!unlock(true))
            state.SkipWithError("unlock failed");
    }
}

void BM_UnlockSoftware(benchmark::State& state)
{
    for (auto _ : state) {
        if (!unlock(false))
            state.SkipWithError("unlock failed");
    }
}

// Each iteration times one bare call and one unlock with each routine back to
// back, so that a busy machine slows all three alike; the counters are the
// unlock times divided by the bare call's.
void BM_UnlockOverBare(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    double bare = 0, native = 0, software = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool ok = bareLibscrypt();
        const auto t1 = Clock::now();
        const bool okNative = unlock(true);
        const auto t2 = Clock::now();
        const bool okSoftware = unlock(false);
        const auto t3 = Clock::now();
        if (!ok || !okNative || !okSoftware)
            state.SkipWithError("unlock failed");
        bare += std::chrono::duration<double>(t1 - t0).count();
        native += std::chrono::duration<double>(t2 - t1).count();
        software += std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["native_ratio"] = native / bare;
    state.counters["software_ratio"] = software / bare;
}

} // namespace

BENCHMARK(BM_BareLibscrypt)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();
BENCHMARK(BM_UnlockNative)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();
BENCHMARK(BM_UnlockSoftware)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();
BENCHMARK(BM_UnlockOverBare)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    defaultBlock();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
