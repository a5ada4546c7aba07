#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include <QCoro/QCoroTimer>

#include "common/task_helpers.h"
#include "flows/keystore/keystore_parallel.h"
#include "ruv_keystore_loader/src/keystore/scrypt_kdfparams.h"

namespace {

constexpr quint64 kMiB = quint64(1) << 20;

// What the jobs of one run did: start order, how many ran at once at most.
struct Recorder {
    QList<qsizetype> started;
    QList<qsizetype> progress;
    int running = 0;
    int mostAtOnce = 0;
};

// A job that takes a few milliseconds of the event loop and yields `goOn`, or
// throws when `fail` is set.
QCoro::Task<bool> timedJob(Recorder& recorder, qsizetype index, int ms, bool goOn, bool fail)
{
    recorder.started.append(index);
    recorder.mostAtOnce = std::max(recorder.mostAtOnce, ++recorder.running);
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    --recorder.running;
    if (fail)
        throw std::runtime_error("job failed");
    co_return goOn;
}

} // namespace

TEST(KeystoreParallelism, BoundedByJobsCoresAndHalfTheMemory)
{
    const quint64 scrypt = 256 * kMiB;
    const struct {
        qsizetype jobs;
        quint64 bytesPerJob;
        KeystoreParallelLimits limits;
        int expected;
    } cases[] = {
        {5, scrypt, {8, 16384 * kMiB}, 5},  // fewer jobs than cores
        {20, scrypt, {6, 16384 * kMiB}, 6}, // the cores
        {20, scrypt, {8, 1024 * kMiB}, 2},  // half of 1 GiB holds two derivations
        {20, scrypt, {8, 300 * kMiB}, 1},   // not even one fits: still one at a time
        {20, scrypt, {4, 0}, 4},            // memory unknown
        {0, scrypt, {4, 0}, 1},             // nothing to do
        {3, scrypt, {0, 0}, 1},             // no core count
    };
    for (const auto& c : cases)
        EXPECT_EQ(keystoreParallelism(c.jobs, c.bytesPerJob, c.limits), c.expected)
            << c.jobs << " jobs, " << c.limits.cores << " cores, " << c.limits.availableMemory / kMiB
            << " MiB";

    const KeystoreParallelLimits here = currentKeystoreParallelLimits();
    EXPECT_GE(here.cores, 1);
    // The wallet's default cost: 128 · r · N bytes and a little more.
    using ruv_keystore::ScryptKdfParams;
    const quint64 defaultCost = scryptMemoryBytes(
        ScryptKdfParams(ScryptKdfParams::DEFAULT_DKLEN, ScryptKdfParams::DEFAULT_N,
                        ScryptKdfParams::DEFAULT_P, ScryptKdfParams::DEFAULT_R, QByteArray(32, '\x01')));
    EXPECT_GE(defaultCost, scrypt);
    EXPECT_LT(defaultCost, scrypt + kMiB);
}

TEST(KeystoreJobs, RunAtMostParallelAtOnceInIndexOrder)
{
    for (const int parallel : {1, 3, 8}) {
        SCOPED_TRACE(parallel);
        Recorder recorder;
        runTask(runKeystoreJobs(
            7, parallel, [&](qsizetype i) { return timedJob(recorder, i, 5 + int(i % 3) * 5, true, false); },
            [&](qsizetype done, qsizetype total) {
                EXPECT_EQ(total, 7);
                recorder.progress.append(done);
            }));
        EXPECT_EQ(recorder.started, (QList<qsizetype>{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(recorder.mostAtOnce, std::min(parallel, 7));
        EXPECT_EQ(recorder.progress, (QList<qsizetype>{1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(recorder.running, 0);
    }
    // Nothing to run.
    runTask(runKeystoreJobs(0, 4, [](qsizetype) -> QCoro::Task<bool> { throw std::logic_error("no job"); }));
}

TEST(KeystoreJobs, AStopOrAFailureStartsNothingMoreAndLetsTheRunningFinish)
{
    const struct {
        const char* name;
        bool fail;
    } cases[] = {{"a job yields false", false}, {"a job throws", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        // Job 1 ends first (after 2 ms) while jobs 0 and 2 still run.
        auto run = runKeystoreJobs(10, 3, [&](qsizetype i) {
            const bool stopper = i == 1;
            return timedJob(recorder, i, stopper ? 2 : 30, !stopper, stopper && c.fail);
        });
        if (c.fail)
            EXPECT_THROW(runTask(std::move(run)), std::runtime_error);
        else
            runTask(std::move(run));
        EXPECT_EQ(recorder.started, (QList<qsizetype>{0, 1, 2}));
        EXPECT_EQ(recorder.running, 0) << "the run ended before its jobs";
    }
}
