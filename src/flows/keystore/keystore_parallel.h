#pragma once

#include <functional>

#include <QtGlobal>

#include <QCoro/QCoroTask>

namespace ruv_keystore {
class ScryptKdfParams;
}

// Keystore files hold several keystores, and each one costs a scrypt derivation
// or two (256 MiB and most of a second at the default cost). The export and the
// import therefore convert several keystores at once, each on a worker thread of
// its own, as many as the cores and the memory allow.

// The memory one scrypt derivation with these parameters holds while it runs.
quint64 scryptMemoryBytes(const ruv_keystore::ScryptKdfParams& params);

// What the machine offers at the moment.
struct KeystoreParallelLimits {
    int cores = 1;               // the cores this process may run on, bounded by the worker pool
    quint64 availableMemory = 0; // bytes the system can still hand out (0: unknown)
};
KeystoreParallelLimits currentKeystoreParallelLimits();

// How many keystores to convert at once: at least one, and no more than the
// jobs, the cores, or the derivations of `bytesPerJob` that fit in half the
// available memory (unknown memory does not limit).
int keystoreParallelism(qsizetype jobs, quint64 bytesPerJob,
                        const KeystoreParallelLimits& limits = currentKeystoreParallelLimits());

// Runs job(0) … job(count − 1), at most `parallel` at a time, starting them in
// index order as earlier ones finish; `progress(finished, count)` follows each
// finished job. A job that yields false or throws ends the run early: no further
// job starts, the running ones finish, then the first error (if any) is thrown.
// The jobs run on the calling thread's event loop; their heavy work goes to
// worker threads.
QCoro::Task<> runKeystoreJobs(qsizetype count, int parallel, std::function<QCoro::Task<bool>(qsizetype)> job,
                              std::function<void(qsizetype finished, qsizetype count)> progress = {});
