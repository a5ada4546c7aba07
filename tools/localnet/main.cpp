// pexlo-localnet: a local network for Pexlo on 127.0.0.1. It starts the stand-in
// services (platform gateway and node with a QTK-20 token, service API, certificate authority,
// explorer, Ethereum account API, Bitcoin provider, fee service, market data) and
// a ganache Ethereum node with an ERC-20 token, writes the endpoint asset that
// Pexlo reads on the local network, prints where everything listens, and runs
// until it is interrupted (SIGINT, SIGTERM) or its standard input closes when
// started with --stop-on-eof.
#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include "localnet_tool.h"
#include "network/api_list.h"
#include "utils/runtime_dir.h"

namespace {

// The signal handler writes to the second end and the event loop watches the first. Both are -1
// until socketpair succeeds, which is why the handlers are installed after it.
int g_signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions; write is one of them and Qt's quit
// is not. The byte's value does not matter, since its arrival alone wakes the notifier.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

// Returns 0 when the option is absent, which the settings take as a request for ephemeral ports.
// An explicit 0 is refused like any other bad value: 8080 is returned, while 0, 65536 and abc end
// the program with status 2.
quint16 portOption(const QCommandLineParser& parser, const QString& name)
{
    if (!parser.isSet(name))
        return 0;
    bool ok = false;
    const uint value = parser.value(name).toUInt(&ok);
    if (!ok || value == 0 || value > 65535) {
        QTextStream(stderr) << "pexlo-localnet: --" << name << " takes a port number (1-65535)\n";
        std::exit(2);
    }
    return static_cast<quint16>(value);
}

} // namespace

int main(int argc, char* argv[])
{
    ensureRuntimeDirectory();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pexlo-localnet"));
    // The asset's default place and the preferences are Pexlo's.
    QCoreApplication::setOrganizationName(QStringLiteral("Pexlo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs a local network of stand-in services for Pexlo on 127.0.0.1 and writes its endpoint asset."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("asset"),
         QStringLiteral("Where the endpoint asset goes (default: %1).").arg(defaultLocalnetAssetPath()),
         QStringLiteral("path"), defaultLocalnetAssetPath()});
    parser.addOption(
        {QStringLiteral("port"),
         QStringLiteral("First port of the services; they take eight consecutive ports (default: "
                        "ephemeral ports)."),
         QStringLiteral("port")});
    parser.addOption({QStringLiteral("ethereum-port"),
                      QStringLiteral("Port of the Ethereum node (default: an ephemeral port)."),
                      QStringLiteral("port")});
    parser.addOption({QStringLiteral("no-ethereum"), QStringLiteral("Runs without the Ethereum node.")});
    parser.addOption({QStringLiteral("stop-on-eof"), QStringLiteral("Stops when standard input closes.")});
    // Handles --help and unknown options itself by ending the process, so the code below sees only
    // valid option names.
    parser.process(app);

    LocalnetSettings settings;
    settings.assetPath = parser.value(QStringLiteral("asset"));
    settings.firstPort = portOption(parser, QStringLiteral("port"));
    settings.ethereumPort = portOption(parser, QStringLiteral("ethereum-port"));
    settings.ethereum = !parser.isSet(QStringLiteral("no-ethereum"));
    // The environment variable wins over the path fixed at build time. The default applies only
    // when the variable is unset; one that is set but empty is used as it is. The Ganache modules
    // folder below follows the same rule.
    settings.nodeExecutable = qEnvironmentVariable("PEXLO_NODE", QStringLiteral(PEXLO_NODE_EXECUTABLE));
    settings.ethnodeScript = QStringLiteral(PEXLO_ETHNODE_SCRIPT);
    settings.ganacheModules =
        qEnvironmentVariable("PEXLO_GANACHE_MODULES", QStringLiteral(PEXLO_GANACHE_MODULES));
    settings.tokenBytecode = QStringLiteral(PEXLO_TOKEN_BYTECODE);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        std::perror("pexlo-localnet: socketpair");
        return 1;
    }
    // The byte is never read, so the socket stays readable. A signal that arrives while the tool
    // is still starting is therefore not lost: the loop sees it as soon as it runs and quits.
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);

    std::unique_ptr<QSocketNotifier> input;
    if (parser.isSet(QStringLiteral("stop-on-eof"))) {
        input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(input.get(), &QSocketNotifier::activated, &app, [&input] {
            char buffer[256];
            // Input is read only to be thrown away, up to 256 bytes at a time, so that the end can
            // be noticed. A result of 0 means the other side closed; a negative one is an error
            // and is treated the same way.
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                // A closed input stays readable for good, so the notifier would keep firing until
                // the loop ended.
                input->setEnabled(false);
                QCoreApplication::quit();
            }
        });
    }

    LocalnetTool tool(settings);
    int exitCode = 0;
    // Either callback may run before this call returns, when the event loop has not started yet.
    tool.start(
        [&tool] {
            QTextStream out(stdout);
            out << "pexlo-localnet: the local network is up\n";
            for (const QString& line : tool.services().describe())
                out << "  " << line << '\n';
            out << "  endpoint asset           " << tool.settings().assetPath << '\n';
            // The RUV, PQT and BTC amounts follow the constants of LocalnetServices, while the ETH
            // and PXT amounts are fixed text. One bitcoin is 100,000,000 satoshi, hence the 8
            // decimals.
            out << "A new key gets " << fakes::RuvLedger::decimalText(fakes::LocalnetServices::kFaucetRuv, 18)
                << " RUV and " << fakes::RuvLedger::decimalText(fakes::LocalnetServices::kFaucetQtk, 18)
                << " PQT (a QTK-20 token) at registration; a new Ethereum address 10 ETH and 1000 PXT, a new "
                   "Bitcoin address "
                << fakes::RuvLedger::decimalText(fakes::LocalnetServices::kFaucetSatoshi, 8)
                << " BTC, the first time the wallet asks for them.\n";
            // Printed last and flushed, so a script that waits for this line already has the
            // endpoints and the asset path above it, even when standard output is a pipe.
            out << "pexlo-localnet: ready\n";
            out.flush();
        },
        [&exitCode](const QString& reason) {
            QTextStream(stderr) << "pexlo-localnet: " << reason << '\n';
            // Kept as well as calling exit(1), because exit has no effect while no event loop is
            // running.
            exitCode = 1;
            QCoreApplication::exit(1);
        });
    // A failure reported during start() skips the loop, which would otherwise run with nothing
    // left to end it. A later failure ends the loop with 1, and a signal or closed input ends it
    // with 0.
    const int code = exitCode != 0 ? exitCode : app.exec();
    // Called on the failure path too, so a node that is still running is stopped and a written
    // asset does not outlive the network it describes.
    tool.stop();
    return code != 0 ? code : exitCode;
}
