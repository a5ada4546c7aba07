#include "localnet_tool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QSaveFile>

LocalnetTool::LocalnetTool(LocalnetSettings settings) : m_settings(std::move(settings)) {}

// An owner may already have called stop(); a second call finds no running node and no asset to
// remove, so it changes nothing.
LocalnetTool::~LocalnetTool()
{
    stop();
}

void LocalnetTool::start(std::function<void()> ready, std::function<void(QString)> failed)
{
    m_onReady = std::move(ready);
    m_onFailed = std::move(failed);
    try {
        // A constructor that throws is reported through the failed callback before start()
        // returns, so the caller must be prepared for it that early. The same holds for the ready
        // callback when Ethereum is off.
        m_services = std::make_unique<fakes::LocalnetServices>(
            fakes::LocalnetServices::Options{m_settings.firstPort, false});
    } catch (const std::exception& error) {
        m_onFailed(QString::fromUtf8(error.what()));
        return;
    }
    if (!m_settings.ethereum) {
        writeAsset();
        return;
    }

    // The node inherits the whole system environment and gets NODE_PATH on top, which is where
    // Node.js looks for modules it cannot find beside the script.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NODE_PATH"), m_settings.ganacheModules);
    m_node.setProcessEnvironment(environment);
    m_node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_node, &QProcess::readyReadStandardOutput, this, &LocalnetTool::readNodeOutput);
    // A node that cannot be started gives errorOccurred without finished, so both signals are
    // needed. A crash gives both, so the failed callback can run twice. m_stopping keeps an
    // intended shutdown from being reported as a failure.
    connect(&m_node, &QProcess::errorOccurred, this, [this](QProcess::ProcessError) {
        if (!m_stopping)
            m_onFailed(QStringLiteral("the Ethereum node could not run: ") + m_node.errorString());
    });
    connect(&m_node, &QProcess::finished, this, [this](int code, QProcess::ExitStatus) {
        if (!m_stopping)
            m_onFailed(QStringLiteral("the Ethereum node stopped (exit code %1)").arg(code));
    });
    m_node.start(m_settings.nodeExecutable,
                 {m_settings.ethnodeScript, QString::number(m_settings.ethereumPort),
                  QString::number(m_settings.ethereumChainId), m_settings.tokenBytecode});
}

void LocalnetTool::readNodeOutput()
{
    m_pending += m_node.readAllStandardOutput();
    qsizetype end = 0;
    // Output arrives in arbitrary pieces. Only complete lines are taken, and an unfinished tail
    // waits in m_pending for the next read. A line that is not a JSON object parses to an empty
    // one and matches no branch.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.contains(QStringLiteral("txlist"))) {
            m_services->recordEthereumTx(event.value(QStringLiteral("txlist")).toObject());
        } else if (event.contains(QStringLiteral("tokentx"))) {
            m_services->recordTokenTransfer(event.value(QStringLiteral("tokentx")).toObject());
        } else if (event.contains(QStringLiteral("ready")) && !m_ready) {
            const QJsonObject ready = event.value(QStringLiteral("ready")).toObject();
            m_services->setEthereum(
                QStringLiteral("http://127.0.0.1:%1").arg(ready.value(QStringLiteral("port")).toInt()),
                ready.value(QStringLiteral("token")).toString(),
                ready.value(QStringLiteral("chainId")).toInteger());
            writeAsset();
        }
    }
}

void LocalnetTool::writeAsset()
{
    const QFileInfo info(m_settings.assetPath);
    if (!QDir().mkpath(info.absolutePath())) {
        m_onFailed(QStringLiteral("cannot make the folder ") + info.absolutePath());
        return;
    }
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never finds a
    // half-written asset, and a failed write leaves an earlier file as it was.
    QSaveFile file(m_settings.assetPath);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(m_services->endpointAsset()).toJson(QJsonDocument::Indented)) < 0 ||
        !file.commit()) {
        m_onFailed(QStringLiteral("cannot write ") + m_settings.assetPath + QStringLiteral(": ") +
                   file.errorString());
        return;
    }
    // Set before the callback, so that a stop() called from inside it already removes the asset.
    m_ready = true;
    m_onReady();
}

void LocalnetTool::stop()
{
    m_stopping = true;
    if (m_node.state() != QProcess::NotRunning) {
        m_node.closeWriteChannel(); // the node stops when its input closes
        // This blocks the caller for up to five seconds, and for up to two more after a kill.
        if (!m_node.waitForFinished(5000)) {
            m_node.kill();
            m_node.waitForFinished(2000);
        }
    }
    // Only an asset written by this run is removed; after a failed start, a file already at that
    // path stays.
    if (m_ready) {
        QFile::remove(m_settings.assetPath);
        m_ready = false;
    }
}
