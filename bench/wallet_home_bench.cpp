// The wallet home's two measured paths.
//
// Coin list: 50 shown coins × 20 keystores with a balance each. One balance
// upsert, then the event loop until the main screen's coin list model has been
// rebuilt (timed from the start of the write). The baseline is the same write
// with only the balance watch listening (the watched query alone). Target: the
// model within 2× of the baseline. "no_sync" keeps the files off the disk's
// commits (synchronous = OFF; the files keep their write-ahead log, as the
// watched queries' reader needs), which leaves the layers' own cost.
//
// QR decoding: a 1000 × 1000 PNG of a payment link read by QrFileReader (on its
// worker, awaited) against ZXing-cpp's bare call on the same picture (Qt's PNG
// decoder, a grey plane, ReadBarcode with the same hints). Target: within 1.1×.
//
//   build/bench/wallet_home_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <ZXing/ReadBarcode.h>

#include "await_task.h"
#include "database/memory_db.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "screen/wallet/wallet_main_state.h"
#include "wallet_home/qr_images.h"
#include "widget/qr/qr_file_reader.h"

namespace {

// The balance table is filled with 50 × 20 = 1000 rows. BM_CoinListModelAfterBalanceWrite also
// waits until the model counts exactly kCoins rows, so every coin the Wallet creates has to end up
// shown or that wait never ends.
constexpr int kCoins = 50;
constexpr int kKeystores = 20;

QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Zero-padded to a fixed twelve characters: coin 7 becomes "010000000007". Coin rows and balance
// rows both take their id from here, so the two tables agree on the key.
QString coinId(int i)
{
    return QStringLiteral("0100000%1").arg(i, 5, 10, QLatin1Char('0'));
}
// Forty hexadecimal digits padded with zeros: keystore 19 ends in "13".
QString pubHash(int i)
{
    return QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0'));
}

BalanceData balance(int keystore, int coin, double value)
{
    BalanceData row;
    row.pubHash = pubHash(keystore);
    row.currencyId = coinId(coin);
    row.balance = value;
    row.body = QStringLiteral("{}");
    return row;
}

// Members are built in this order and destroyed in reverse: the folder has to exist before the
// databases open in it, and it is removed only after this struct has let go of them.
struct Wallet {
    QTemporaryDir dir;
    std::shared_ptr<ServicesDb> services;
    std::shared_ptr<PersonalizeDb> personalize;

    // Both batches are awaited, so a finished Wallet already holds all its rows and a watch or
    // screen created later finds the full data in its first delivery.
    explicit Wallet(bool noSync)
        : services(std::make_shared<ServicesDb>(Network::MAIN_NET, dir.path())),
          personalize(std::make_shared<PersonalizeDb>(Network::MAIN_NET, dir.path()))
    {
        // SQLite keeps this setting per connection and not in the file, so each database gets its
        // own statement. It runs before the rows are written, so the filling skips the syncs too.
        if (noSync) {
            for (Database* db :
                 {static_cast<Database*>(services.get()), static_cast<Database*>(personalize.get())}) {
                awaitTask(db->customUpdate(QStringLiteral("PRAGMA synchronous = OFF"), {}, {}));
            }
        }
        QList<KeystoreData> keystores;
        for (int k = 0; k < kKeystores; ++k) {
            KeystoreData row;
            row.pubHash = pubHash(k);
            row.priority = k;
            // The keystores differ in public hash, name and priority but share one Ethereum
            // address; balances are keyed by the hash, so they stay apart.
            row.body = json({{QStringLiteral("pubHash"), row.pubHash},
                             {QStringLiteral("name"), QStringLiteral("Keystore %1").arg(k)},
                             {QStringLiteral("ethereum"),
                              QJsonObject{{QStringLiteral("address"),
                                           QStringLiteral("7e5f4552091a69125d5dfcb7b8c2659029395bdf")}}}});
            keystores.append(row);
        }
        QList<CoinInfoData> coins;
        QList<ExchangeRatioData> ratios;
        for (int c = 0; c < kCoins; ++c) {
            CoinInfoData row;
            row.currencyId = coinId(c);
            row.symbol = QStringLiteral("T%1").arg(c);
            row.networkSymbol = QStringLiteral("ETH");
            row.contract = QStringLiteral("c%1").arg(c);
            row.priority = c;
            // The body repeats the columns set above and adds the market cap id. That id, "m3" for
            // coin 3, is the same string as the marketCapId of the ratio built below, which gives
            // each coin its own price.
            row.body = json({{QStringLiteral("currencyId"), row.currencyId},
                             {QStringLiteral("dapp_symbol"), row.symbol},
                             {QStringLiteral("dapp_type"), row.networkSymbol},
                             {QStringLiteral("contract"), *row.contract},
                             {QStringLiteral("marketcap"), QStringLiteral("m%1").arg(c)},
                             {QStringLiteral("name"), QStringLiteral("Token %1").arg(c)}});
            coins.append(row);
            ExchangeRatioData ratio;
            ratio.marketCapId = QStringLiteral("m%1").arg(c);
            ratio.currencyCode = QStringLiteral("usd");
            ratio.fromCurrencySymbol = ratio.marketCapId;
            ratio.toCurrencySymbol = QStringLiteral("usd");
            // Each coin has a different price: coin 0 costs 1.5 and coin 3 costs 4.5.
            ratio.body = json({{QStringLiteral("current_price"), 1.5 + c}});
            ratios.append(ratio);
        }
        QList<BalanceData> balances;
        // Keystore 2 holds 2.5 of coin 5 (2 + 5 / 10.0).
        for (int k = 0; k < kKeystores; ++k)
            for (int c = 0; c < kCoins; ++c)
                balances.append(balance(k, c, k + c / 10.0));
        // The lambda refers to the local lists, so the batch has to be awaited before they go out
        // of scope.
        awaitTask(services->batch([&](Batch& batch) {
            batch.insertAllOnConflictUpdate(services->keystore(), keystores);
            batch.insertAllOnConflictUpdate(services->coinInfo(), coins);
            batch.insertAllOnConflictUpdate(services->exchangeRatio(), ratios);
        }));
        awaitTask(personalize->batch(
            [&](Batch& batch) { batch.insertAllOnConflictUpdate(personalize->balance(), balances); }));
    }
};

template <typename Watch>
void measureWrites(benchmark::State& state, Wallet& wallet, bool& delivered,
                   std::chrono::steady_clock::time_point& deliveredAt)
{
    // Keystore and coin advance together: write 57 goes to keystore 17 and coin 7 with the value
    // 57. The pairs repeat after 100 writes, and since the value keeps rising, a pair written
    // again gets a new balance. Every write hits a row that exists, so the tables never grow.
    int next = 0;
    for (auto _ : state) {
        // Cleared before the write, because the callback may already run while the write is
        // awaited; clearing it afterwards could lose that delivery and leave the loop below
        // waiting forever.
        delivered = false;
        const auto start = std::chrono::steady_clock::now();
        awaitTask(wallet.personalize->insertOnConflictUpdate(
            wallet.personalize->balance(), balance(next % kKeystores, next % kCoins, next)));
        ++next;
        while (!delivered)
            QCoreApplication::processEvents();
        // The end is the moment the callback noted, so the time the event loop takes to return is
        // not counted. Benchmarks using this function must be registered with UseManualTime.
        state.SetIterationTime(std::chrono::duration<double>(deliveredAt - start).count());
    }
}

void BM_BalanceWatchAlone(benchmark::State& state)
{
    Wallet wallet(state.range(0) == 1);
    bool delivered = false;
    std::chrono::steady_clock::time_point deliveredAt;
    // The callback writes to the two locals above by reference; they are declared first so that
    // they outlive the subscription.
    const Subscription watch = wallet.personalize->allBalance().watch([&](const QList<BalanceData>& rows) {
        benchmark::DoNotOptimize(rows.size());
        deliveredAt = std::chrono::steady_clock::now();
        delivered = true;
    });
    // The first delivery carries the rows already stored. It is used up here so that it can't be
    // taken for the answer to the first timed write.
    while (!delivered)
        QCoreApplication::processEvents();
    measureWrites<void>(state, wallet, delivered, deliveredAt);
}
BENCHMARK(BM_BalanceWatchAlone)
    ->ArgName("no_sync")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_CoinListModelAfterBalanceWrite(benchmark::State& state)
{
    Wallet wallet(state.range(0) == 1);
    WalletHomeServices services;
    // The screen shares the wallet's database objects, so the writes made by measureWrites reach
    // the screen's own watches.
    services.servicesDb = wallet.services;
    services.personalizeDb = wallet.personalize;
    services.memoryDb = std::make_shared<MemoryDb>();
    WalletMainState screen(services);
    bool delivered = false;
    std::chrono::steady_clock::time_point deliveredAt;
    QObject::connect(screen.coinList(), &WalletCoinListModel::rebuilt, [&] {
        deliveredAt = std::chrono::steady_clock::now();
        delivered = true;
    });
    while (!screen.loaded() || screen.coinList()->count() != kCoins)
        QCoreApplication::processEvents();
    // A late first delivery from another watch could rebuild the model during the first timed
    // write and end its measurement too early.
    while (database_detail::watchWorkPending()) // the other first deliveries
        QCoreApplication::processEvents();
    measureWrites<void>(state, wallet, delivered, deliveredAt);
}
BENCHMARK(BM_CoinListModelAfterBalanceWrite)
    ->ArgName("no_sync")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

struct QrPicture {
    QTemporaryDir dir;
    QString path;
    QrPicture()
    {
        path = dir.filePath(QStringLiteral("pay.png"));
        // Scaling at the end fixes the picture at 1000 × 1000 whatever size qrCode returns. If the
        // file can't be saved, the benchmarks report "no code read".
        qr_images::qrCode(
            QStringLiteral("ruvelant://transaction?wid=000000000001&t=0x00000000000012ab0001&v=0x1"), 12,
            1000)
            .scaled(1000, 1000)
            .save(path, "PNG");
    }
};

void BM_QrFileReaderReadFile(benchmark::State& state)
{
    QrPicture picture;
    for (auto _ : state) {
        const std::optional<QString> text = awaitTask(QrFileReader::readFile(picture.path));
        if (!text)
            state.SkipWithError("no code read");
        benchmark::DoNotOptimize(text);
    }
}
// Real time is used because the decoding happens on a worker, whose work the main thread's CPU
// time would miss.
BENCHMARK(BM_QrFileReaderReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worker's steps on this thread: what the worker thread adds is the rest.
void BM_QrFileReaderStepsOnThisThread(benchmark::State& state)
{
    QrPicture picture;
    for (auto _ : state) {
        // Called directly, with no task to await, on the same kind of picture as
        // BM_QrFileReaderReadFile, so the difference between the two results is the cost of the
        // worker and the await.
        const QrFileReader::Outcome outcome = QrFileReader::decodeFile(picture.path);
        if (!outcome.text)
            state.SkipWithError("no code read");
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_QrFileReaderStepsOnThisThread)->Unit(benchmark::kMillisecond)->UseRealTime();

bool bareCall(const QString& path)
{
    // ZXing gets only a pointer to these pixels, so the image has to stay alive until ReadBarcode
    // returns.
    const QImage gray = QImage(path).convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(false).setTryRotate(false);
    // The row stride is passed along because QImage pads rows to four bytes: a width of 1000 needs
    // no padding, but 1001 pixels would take 1004 bytes.
    return ZXing::ReadBarcode({gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                               int(gray.bytesPerLine())},
                              hints)
        .isValid();
}

// The path is taken by value and copied again into the lambda, so neither the suspended coroutine
// nor the pool thread depends on the caller's string.
QCoro::Task<bool> bareCallOnAWorker(QString path)
{
    co_return co_await QtConcurrent::run([path] { return bareCall(path); });
}

// The bare call on a pool thread, awaited: the cost of the hop alone.
void BM_ZXingBareCallOnAWorker(benchmark::State& state)
{
    QrPicture picture;
    for (auto _ : state) {
        if (!awaitTask(bareCallOnAWorker(picture.path)))
            state.SkipWithError("no code read");
    }
}
BENCHMARK(BM_ZXingBareCallOnAWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZXingBareCall(benchmark::State& state)
{
    QrPicture picture;
    for (auto _ : state) {
        if (!bareCall(picture.path))
            state.SkipWithError("no code read");
    }
}
BENCHMARK(BM_ZXingBareCall)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The data and config folders are redirected before the application object exists, so nothing
    // looks up the user's own paths first. Declared before the application, the folder is also
    // removed after it.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    // A platform chosen by the caller is kept; otherwise the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName(QStringLiteral("PexloBench"));
    QCoreApplication::setApplicationName(QStringLiteral("wallet_home_bench"));
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
