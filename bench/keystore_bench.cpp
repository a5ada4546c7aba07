// Unlocking a keystore at the default cost (scrypt N = 2^18, r = 8, p = 1):
// derive on a worker, check the MAC, decrypt on a second worker, with either
// scrypt routine, against one bare libscrypt call of the same parameters. The
// ratio of an unlock to the bare call is the wrappers' overhead.
//
// BM_KeystoresInParallel unlocks K keystores through the runner that export and
// import use, as many at once as the machine allows (P), against one bare call:
// K keystores should take no more than ceil(K / P) bare calls. Beside it, the
// same K bare calls on P plain threads show what the machine itself allows: on a
// machine where P derivations at once each run slower than one alone (shared
// memory bandwidth, costly page faults under virtualisation), that floor is
// above 1 and no runner can go below it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include <QCoro/QCoroTask>
#include <libscrypt.h>

#include "await_task.h"
#include "flows/keystore/keystore_parallel.h"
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
        awaitTask(_asyncDeriveKey({block.toJson().toJsonValue().toObject(), kPassword.toUtf8(), native}));
    if (!block.verifyWithKdf(key))
        return false;
    const QByteArray secret = awaitTask(block.asyncDecrypt(key));
    benchmark::DoNotOptimize(secret.constData());
    return true;
}

// One keystore's unlock as the flows run it: derive on a worker, check the MAC
// and decrypt on a worker.
QCoro::Task<bool> restore(const Crypto& block, int& opened)
{
    const QByteArray secret = co_await block.asyncRestoreKey(kPassword);
    if (secret.size() == 32)
        ++opened;
    co_return true;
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

// Each iteration times a bare call and an unlock with each routine, in an order
// that turns from one iteration to the next (every variant takes every place
// equally often over six iterations), so that a busy machine slows all three
// alike; the counters are the unlock times divided by the bare call's.
void BM_UnlockOverBare(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    static const int kOrders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}, {0, 2, 1}, {1, 0, 2}};
    double seconds[3] = {0, 0, 0};
    std::size_t round = 0;
    for (auto _ : state) {
        for (const int variant : kOrders[round++ % 6]) {
            const auto start = Clock::now();
            const bool ok = variant == 0 ? bareLibscrypt() : unlock(variant == 1);
            seconds[variant] += std::chrono::duration<double>(Clock::now() - start).count();
            if (!ok)
                state.SkipWithError("unlock failed");
        }
    }
    state.counters["native_ratio"] = seconds[1] / seconds[0];
    state.counters["software_ratio"] = seconds[2] / seconds[0];
}

// K bare calls on P plain threads, each taking the next call when its own ends.
bool bareLibscryptInParallel(int keystores, int parallel)
{
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> lanes;
    for (int i = 0; i < std::min(keystores, parallel); ++i) {
        lanes.emplace_back([&] {
            while (next++ < keystores) {
                if (!bareLibscrypt())
                    ok = false;
            }
        });
    }
    for (std::thread& lane : lanes)
        lane.join();
    return ok;
}

// K keystores unlocked by runKeystoreJobs with the parallelism the flows choose,
// against one bare call; each iteration runs bare, ours, bare on plain threads
// twice, ours, bare.
void BM_KeystoresInParallel(benchmark::State& state, int keystores, int parallel)
{
    using Clock = std::chrono::steady_clock;
    const Crypto& block = defaultBlock();
    auto unlockAll = [&] {
        int opened = 0;
        awaitTask(runKeystoreJobs(keystores, parallel, [&](qsizetype) { return restore(block, opened); }));
        return opened == keystores;
    };
    enum Variant { Bare, All, BareInParallel };
    double seconds[3] = {0, 0, 0};
    for (auto _ : state) {
        for (const Variant variant : {Bare, All, BareInParallel, BareInParallel, All, Bare}) {
            const auto start = Clock::now();
            const bool ok = variant == Bare  ? bareLibscrypt()
                            : variant == All ? unlockAll()
                                             : bareLibscryptInParallel(keystores, parallel);
            seconds[variant] += std::chrono::duration<double>(Clock::now() - start).count();
            if (!ok)
                state.SkipWithError("unlock failed");
        }
    }
    const int waves = (keystores + parallel - 1) / parallel;
    state.counters["keystores"] = keystores;
    state.counters["parallel"] = parallel;
    state.counters["bare_ms"] = seconds[Bare] / double(state.iterations()) / 2 * 1000;
    state.counters["ratio"] = seconds[All] / (seconds[Bare] * waves);
    state.counters["target"] = 1.2;
    // The same ratio for the bare calls on plain threads, and ours over theirs.
    state.counters["floor"] = seconds[BareInParallel] / (seconds[Bare] * waves);
    state.counters["over_floor"] = seconds[All] / seconds[BareInParallel];
}

} // namespace

BENCHMARK(BM_BareLibscrypt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnlockNative)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnlockSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnlockOverBare)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    defaultBlock();
    // Twice as many keystores as run at once: two full waves.
    const int parallel = keystoreParallelism(1 << 20, scryptMemoryBytes(defaultBlock().getKdfParams()));
    benchmark::RegisterBenchmark("BM_KeystoresInParallel", BM_KeystoresInParallel, 2 * parallel, parallel)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
