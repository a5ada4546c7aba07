// Local database costs: storing one history refresh (1000 rows in one batch) and
// the way from a write to a watch delivering its new result.
#include <benchmark/benchmark.h>

#include <chrono>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include "await_task.h"
#include "database/personalize_db.h"

namespace {

HistoryData historyRow(const QString& txId, qint64 seconds)
{
    return HistoryData{
        .pubHash = QStringLiteral("7f3a9c0e5b1d2f4a6c8e0b2d4f6a8c0e2b4d6f8a"),
        .currencyId = QStringLiteral("000000000001"),
        .txId = txId,
        .status = 1,
        .address = QStringLiteral("1c9e0f7a3b5d7f9a1c3e5b7d9f1a3c5e7b9d1f3a"),
        .recipient = QStringLiteral("2d0f1a8b4c6e8a0b2d4f6c8e0a2b4d6f8c0e2a4b"),
        .amount = 12.5,
        .fee = 0.000021,
        .txDt = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()),
        .data = QStringLiteral("a9059cbb000000000000000000000000"),
        .body = QStringLiteral(R"({"hash":"0x%1","status":1,"value":"12500000000000000000"})").arg(txId),
    };
}

// One refresh's worth of new history rows written in one batch (one transaction)
// to a database file.
void BM_HistoryBatchUpsert1000(benchmark::State& state)
{
    QTemporaryDir dir;
    PersonalizeDb db(Network::MAIN_NET, dir.path());
    awaitTask(db.allBalance().get()); // open outside the measurement
    qint64 refresh = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<HistoryData> rows;
        rows.reserve(1000);
        for (int i = 0; i < 1000; ++i)
            rows.append(historyRow(QStringLiteral("%1-%2").arg(refresh).arg(i), refresh * 1000 + i));
        ++refresh;
        state.ResumeTiming();
        awaitTask(db.batch([&](Batch& batch) { batch.insertAllOnConflictUpdate(db.history(), rows); }));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_HistoryBatchUpsert1000)->Unit(benchmark::kMillisecond);

// A wallet detail's history watch (newest 100 of 500 rows): one upsert, then
// the event loop until the watch has its new list. Timed from the start of the
// write to the delivery, so the commit itself is included; the no-sync form
// shows the part that is not disk work.
void BM_WriteToWatchDelivery(benchmark::State& state)
{
    const bool noSync = state.range(0) == 1;
    QTemporaryDir dir;
    PersonalizeDb db(Network::MAIN_NET, dir.path());
    // The no-sync variant keeps the same file, schema and write-ahead log but
    // never waits for the disk, which leaves the layer's own cost.
    if (noSync) {
        awaitTask(db.customUpdate(QStringLiteral("PRAGMA synchronous = OFF"), {}, {}));
    }
    QList<HistoryData> rows;
    for (int i = 0; i < 500; ++i)
        rows.append(historyRow(QString::number(i), i));
    awaitTask(db.batch([&](Batch& batch) { batch.insertAllOnConflictUpdate(db.history(), rows); }));

    bool delivered = false;
    std::chrono::steady_clock::time_point deliveredAt;
    const Subscription watch =
        db.findHistories(rows[0].pubHash, rows[0].currencyId, 100).watch([&](const QList<HistoryData>& list) {
            benchmark::DoNotOptimize(list.size());
            deliveredAt = std::chrono::steady_clock::now();
            delivered = true;
        });
    while (!delivered)
        QCoreApplication::processEvents();

    qint64 next = 1000;
    for (auto _ : state) {
        delivered = false;
        const auto start = std::chrono::steady_clock::now();
        awaitTask(db.insertOnConflictUpdate(db.history(), historyRow(QString::number(next), next)));
        ++next;
        while (!delivered)
            QCoreApplication::processEvents();
        state.SetIterationTime(std::chrono::duration<double>(deliveredAt - start).count());
    }
}
BENCHMARK(BM_WriteToWatchDelivery)
    ->ArgName("no_sync")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
