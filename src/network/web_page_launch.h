#pragma once

#include <functional>
#include <optional>

#include <QString>

#include <QCoro/QCoroTask>

class QObject;

// Opening web pages for the user: in the system's default browser on the desktop.
// `context` is the calling screen; the desktop does not need it.

// Completes with false when `url` is absent (nothing opens), otherwise with the
// system opener's answer (true when the URL was handed to a browser).
QCoro::Task<bool> webPageLaunch(QObject* context, std::optional<QString> url);
// The same with the desktop's opener handed in (one that tells the user when no
// browser takes the page).
QCoro::Task<bool> webPageLaunch(QObject* context, std::optional<QString> url,
                                std::function<QCoro::Task<bool>(QString url)> systemOpener);

// Explorer links of the selected network, on the explorer web hosts of the loaded
// endpoint list, read at each call. A host is reached over HTTPS on the default
// port unless it names its own scheme ("http://…"). The value is percent-encoded
// as one path segment, so it can never leave the explorer's path.
QString ruvScanTxHashLink(const QString& txHash);
QString ruvScanBlockLink(const QString& blockNumber);
QString ruvScanQtkLink(const QString& contract);
QString ethScanTxHashLink(const QString& txHash);
QString ethScanBlockLink(const QString& blockNumber);
QString ethScanTokenLink(const QString& contract);
QString btcExplorerTxLink(const QString& txHash);
QString btcExplorerBlockLink(const QString& blockNumber);

// Each opens its link with webPageLaunch.
QCoro::Task<> launchRuvScanWithTxHash(QObject* context, QString value);
QCoro::Task<> launchRuvScanWithBlock(QObject* context, QString value);
QCoro::Task<> launchRuvScanWithQtk(QObject* context, QString value);
QCoro::Task<> launchEthScanWithTxHash(QObject* context, QString value);
QCoro::Task<> launchEthScanWithBlock(QObject* context, QString value);
QCoro::Task<> launchEthScanWithToken(QObject* context, QString value);
QCoro::Task<> launchBtcExplorerWithTx(QObject* context, QString value);
QCoro::Task<> launchBtcExplorerWithBlock(QObject* context, QString value);
