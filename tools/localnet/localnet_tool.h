#pragma once

// The running local network: the stand-in services, the Ethereum node process and
// the endpoint asset written for them.

#include <functional>
#include <memory>

#include <QObject>
#include <QProcess>
#include <QString>

#include "common/fakes/localnet_services.h"

struct LocalnetSettings {
    QString assetPath;        // where the endpoint asset goes
    quint16 firstPort = 0;    // 0: ephemeral ports
    quint16 ethereumPort = 0; // 0: an ephemeral port
    qint64 ethereumChainId = kLocalNetChainId;
    bool ethereum = true; // false: no Ethereum node (and no token)
    QString nodeExecutable;
    QString ethnodeScript;
    QString ganacheModules;
    QString tokenBytecode;
};

class LocalnetTool : public QObject {
    Q_OBJECT
public:
    explicit LocalnetTool(LocalnetSettings settings);
    ~LocalnetTool() override;

    // Starts everything; `ready` runs once the asset is written, `failed` with a
    // reason when something could not start or the Ethereum node stopped.
    void start(std::function<void()> ready, std::function<void(QString)> failed);
    // Stops the Ethereum node and removes the asset.
    void stop();

    fakes::LocalnetServices& services() { return *m_services; }
    const LocalnetSettings& settings() const { return m_settings; }

private:
    void readNodeOutput();
    void writeAsset();

    LocalnetSettings m_settings;
    std::unique_ptr<fakes::LocalnetServices> m_services;
    QProcess m_node;
    QByteArray m_pending;
    bool m_ready = false;
    bool m_stopping = false;
    std::function<void()> m_onReady;
    std::function<void(QString)> m_onFailed;
};
