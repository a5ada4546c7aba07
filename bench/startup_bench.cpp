// Cold start and idle cost of Pexlo against a bare Qt Quick window with one Text
// (bare_quick_window, built here with the same Qt). Each start is a new process,
// offscreen, with a fresh profile:
// - the time from the start to the first rendered frame;
// - the resident memory 5 s after the start;
// - the frames rendered while idle, counted from 5 s to 8 s after the start.
// Pexlo runs on a local network (pexlo-localnet, without its Ethereum node), so its
// start-up ends on the intro screen as it does on a machine with a network. Both
// programs report their frames through Qt's own render-loop log.
//
// Each benchmark reports the counters "ratio" (measured) and "target" (the largest
// allowed). The two programs take turns in balanced order (Pexlo, bare, bare, Pexlo)
// within every iteration; the number of iterations follows --benchmark_min_time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

enum class Program { Pexlo, Bare };

constexpr int kFirstFrameLimitMs = 30000;
constexpr int kIdleFromMs = 5000;
constexpr int kIdleCountMs = 3000;

// The local network every Pexlo start uses; started once for the whole run.
class LocalNetwork {
public:
    static LocalNetwork*& current()
    {
        static LocalNetwork* network = nullptr;
        return network;
    }
    static bool isReady() { return current() && current()->m_ready; }
    QString asset() const { return m_dir.filePath(QStringLiteral("localnet_info.json")); }

    LocalNetwork()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(PEXLO_LOCALNET_BINARY),
                        {QStringLiteral("--no-ethereum"), QStringLiteral("--stop-on-eof"),
                         QStringLiteral("--asset"), asset()});
        QElapsedTimer waited;
        waited.start();
        QByteArray log;
        while (!m_ready && waited.elapsed() < 60000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(1000);
            log += m_process.readAll();
            m_ready = log.contains("pexlo-localnet: ready");
        }
    }
    ~LocalNetwork()
    {
        current() = nullptr;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    bool m_ready = false;
};

// One start of a program, ended when it goes out of scope.
class Launch {
public:
    explicit Launch(Program program)
    {
        const QString runtime = m_profile.filePath(QStringLiteral("run"));
        QDir(m_profile.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
        env.insert(QStringLiteral("HOME"), m_profile.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_profile.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_profile.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_profile.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        QString binary = QStringLiteral(BARE_WINDOW_BINARY);
        if (program == Program::Pexlo) {
            binary = QStringLiteral(PEXLO_BINARY);
            QDir(m_profile.path()).mkpath(QStringLiteral("config/Pexlo"));
            QFile preferences(m_profile.filePath(QStringLiteral("config/Pexlo/Pexlo.conf")));
            if (preferences.open(QIODevice::WriteOnly))
                preferences.write("[General]\nnetwork=Network.LOCAL_NET\n");
            env.insert(QStringLiteral("PEXLO_LOCALNET_ASSET"), LocalNetwork::current()->asset());
        }
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_clock.start();
        m_process.start(binary, {});
    }
    ~Launch()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    // Milliseconds from the start to the first frame; nothing when the program
    // ended or showed none in time.
    std::optional<double> firstFrameMs()
    {
        readUntil([this] { return !m_frames.empty(); }, kFirstFrameLimitMs);
        if (m_frames.empty())
            return std::nullopt;
        return m_frames.front();
    }

    // Reads the program's log until `ms` after the start.
    void runUntil(qint64 ms)
    {
        readUntil([] { return false; }, ms);
    }

    // Frames rendered between `fromMs` and `toMs` after the start.
    int framesBetween(double fromMs, double toMs) const
    {
        return int(std::count_if(m_frames.begin(), m_frames.end(),
                                 [&](double at) { return at >= fromMs && at < toMs; }));
    }

    // The resident memory now, in bytes (0 when the program has ended).
    double residentBytes() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (m_process.state() != QProcess::Running || !status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toDouble() * 1024;
        }
        return 0;
    }

    bool running() const { return m_process.state() == QProcess::Running; }

private:
    template <typename Done> void readUntil(Done done, qint64 untilMs)
    {
        while (!done() && m_clock.elapsed() < untilMs) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(untilMs - m_clock.elapsed())) &&
                m_process.state() != QProcess::Running)
                return;
            while (m_process.canReadLine()) {
                const double at = double(m_clock.nsecsElapsed()) / 1e6;
                if (m_process.readLine().contains("Frame rendered with"))
                    m_frames.push_back(at);
            }
        }
    }

    QTemporaryDir m_profile;
    QProcess m_process;
    QElapsedTimer m_clock;
    std::vector<double> m_frames;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

constexpr Program kBalancedOrder[] = {Program::Pexlo, Program::Bare, Program::Bare, Program::Pexlo};

// Runs `measure` on a fresh start of each program in balanced order every
// iteration, and reports the ratio of the medians (Pexlo over bare).
template <typename Measure>
void ratioOfMedians(benchmark::State& state, double target, const char* unit, Measure measure)
{
    if (!LocalNetwork::isReady()) {
        state.SkipWithError("pexlo-localnet did not start");
        return;
    }
    std::vector<double> pexlo;
    std::vector<double> bare;
    for (auto _ : state) {
        for (Program program : kBalancedOrder) {
            Launch launch(program);
            const std::optional<double> value = measure(launch);
            if (!value) {
                state.SkipWithError(program == Program::Pexlo ? "Pexlo showed no frame"
                                                              : "the bare window showed no frame");
                return;
            }
            (program == Program::Pexlo ? pexlo : bare).push_back(*value);
        }
    }
    const double pexloMedian = median(pexlo);
    const double bareMedian = median(bare);
    state.counters["ratio"] = bareMedian > 0 ? pexloMedian / bareMedian : 0;
    state.counters["target"] = target;
    state.counters[std::string("pexlo_") + unit] = pexloMedian;
    state.counters[std::string("bare_") + unit] = bareMedian;
}

void BM_FirstFrameOverBare(benchmark::State& state)
{
    ratioOfMedians(state, 1.5, "ms", [](Launch& launch) { return launch.firstFrameMs(); });
}

void BM_IdleMemoryOverBare(benchmark::State& state)
{
    ratioOfMedians(state, 1.75, "MiB", [](Launch& launch) -> std::optional<double> {
        if (!launch.firstFrameMs())
            return std::nullopt;
        launch.runUntil(kIdleFromMs);
        const double bytes = launch.residentBytes();
        return bytes > 0 ? std::optional<double>(bytes / (1024.0 * 1024.0)) : std::nullopt;
    });
}

// Frames per second while idle; the ratio is Pexlo's own rate (the target is none
// at all), the bare window's rate is shown beside it.
void BM_IdleFramesPerSecond(benchmark::State& state)
{
    if (!LocalNetwork::isReady()) {
        state.SkipWithError("pexlo-localnet did not start");
        return;
    }
    std::vector<double> pexlo;
    std::vector<double> bare;
    for (auto _ : state) {
        for (Program program : kBalancedOrder) {
            Launch launch(program);
            if (!launch.firstFrameMs()) {
                state.SkipWithError("no first frame");
                return;
            }
            launch.runUntil(kIdleFromMs + kIdleCountMs);
            const double perSecond =
                launch.framesBetween(kIdleFromMs, kIdleFromMs + kIdleCountMs) * 1000.0 / kIdleCountMs;
            (program == Program::Pexlo ? pexlo : bare).push_back(perSecond);
        }
    }
    state.counters["ratio"] = *std::max_element(pexlo.begin(), pexlo.end());
    state.counters["target"] = 0;
    state.counters["bare_fps"] = *std::max_element(bare.begin(), bare.end());
}

} // namespace

BENCHMARK(BM_FirstFrameOverBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleMemoryOverBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IdleFramesPerSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LocalNetwork network;
    LocalNetwork::current() = &network;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
