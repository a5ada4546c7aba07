/*
 * Picks how many jobs may run side by side from the cores and free memory, then runs them as
 * coroutine lanes over one shared RunState. A lane claims the next index, awaits that job and
 * loops, so a lane that ends early takes more work. The counters have no lock, so the lanes must
 * all resume on the same thread. A failure is parked in the state and rethrown once the lanes have
 * ended.
 */
#include "flows/keystore/keystore_parallel.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include <QFile>
#include <QThread>
#include <QThreadPool>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

#include "ruv_keystore_loader/src/keystore/scrypt_kdfparams.h"

namespace {

int affinityCores()
{
#ifdef Q_OS_LINUX
    cpu_set_t set;
    CPU_ZERO(&set);
    // Falls through to Qt's count when the call fails, as it does if the kernel's CPU mask is
    // larger than cpu_set_t.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    return QThread::idealThreadCount();
}

// "MemAvailable" of /proc/meminfo, in bytes; 0 when it cannot be read.
quint64 availableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    while (!meminfo.atEnd()) {
        const QByteArray line = meminfo.readLine();
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        bool ok = false;
        const quint64 kib = parts.size() >= 2 ? parts[1].toULongLong(&ok) : 0;
        return ok ? kib * 1024 : 0;
    }
    return 0;
}

struct RunState {
    qsizetype count = 0;
    qsizetype next = 0;
    qsizetype finished = 0;
    bool stop = false;
    std::exception_ptr error;
    std::function<QCoro::Task<bool>(qsizetype)> job;
    std::function<void(qsizetype, qsizetype)> progress;
};

QCoro::Task<> lane(std::shared_ptr<RunState> state)
{
    while (!state->stop && state->next < state->count) {
        // Claimed before the co_await, so no other lane can take the same index while this one is
        // suspended.
        const qsizetype index = state->next++;
        bool goOn = false;
        try {
            goOn = co_await state->job(index);
        } catch (...) {
            // goOn is still false here, so a throw stops the run just as a false result does;
            // later errors are dropped.
            if (!state->error)
                state->error = std::current_exception();
        }
        ++state->finished;
        if (!goOn)
            state->stop = true;
        if (state->progress)
            state->progress(state->finished, state->count);
    }
}

} // namespace

quint64 scryptMemoryBytes(const ruv_keystore::ScryptKdfParams& params)
{
    // The big table (128·r·N), the p blocks (128·r·p) and the working pair (256·r).
    const quint64 r = quint64(std::max<qint64>(params.getR(), 1));
    // N = 262144, r = 8, p = 1 gives 1024 · 262147 = 268438528 bytes. Raising values to 1 keeps a
    // negative one from wrapping to a huge unsigned number.
    return 128 * r *
           (quint64(std::max<qint64>(params.getN(), 1)) + quint64(std::max<qint64>(params.getP(), 1)) + 2);
}

KeystoreParallelLimits currentKeystoreParallelLimits()
{
    KeystoreParallelLimits limits;
    // The derivations run on the global worker pool: more lanes than its threads
    // would only queue.
    limits.cores = std::max(1, std::min(affinityCores(), QThreadPool::globalInstance()->maxThreadCount()));
    limits.availableMemory = availableMemory();
    return limits;
}

int keystoreParallelism(qsizetype jobs, quint64 bytesPerJob, const KeystoreParallelLimits& limits)
{
    qsizetype parallel = std::min<qsizetype>(jobs, std::max(limits.cores, 1));
    // With 10 jobs, 8 cores, 2 GiB available and 256 MiB per job, half the memory holds 4 jobs. A
    // quotient of 0 is raised to 1 below.
    if (limits.availableMemory > 0 && bytesPerJob > 0)
        parallel = std::min<qsizetype>(parallel, qsizetype(limits.availableMemory / 2 / bytesPerJob));
    return int(std::max<qsizetype>(parallel, 1));
}

QCoro::Task<> runKeystoreJobs(qsizetype count, int parallel, std::function<QCoro::Task<bool>(qsizetype)> job,
                              std::function<void(qsizetype, qsizetype)> progress)
{
    auto state = std::make_shared<RunState>();
    state->count = count;
    state->job = std::move(job);
    state->progress = std::move(progress);

    // Every lane starts at once and takes the next job whenever its own ends.
    std::vector<QCoro::Task<>> lanes;
    const qsizetype laneCount = std::min<qsizetype>(count, std::max(parallel, 1));
    lanes.reserve(std::size_t(std::max<qsizetype>(laneCount, 0)));
    // A QCoro task runs at once up to its first suspension, so jobs already start inside this
    // loop.
    for (qsizetype i = 0; i < laneCount; ++i)
        lanes.push_back(lane(state));
    for (QCoro::Task<>& running : lanes)
        co_await running;
    // Thrown only now, so no job is still using the caller's objects.
    if (state->error)
        std::rethrow_exception(state->error);
}
