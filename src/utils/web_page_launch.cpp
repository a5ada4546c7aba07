/*
 * Builds block explorer links for the current network and opens them with the desktop's handler. A
 * link function reads the configured hosts and the network at each call, picks the host, and lets
 * link join it with a path and the encoded value; the launch coroutines pass the result to
 * webPageLaunch. Hosts are kept in QSettings, and one table drives both reading and saving, so a
 * changed host takes effect with the next link.
 */
#include "utils/web_page_launch.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

#include "app/network_type.h"

namespace {

// Ties a field of ExplorerWebHosts, through a pointer to member, to its settings key and the host
// used when that key is absent.
struct HostSetting {
    QString ExplorerWebHosts::*member;
    const char* key;
    const char* fallback;
};

// A host missing from this table would be neither loaded nor saved. Renaming a key makes a stored
// value unreachable, and the fallback is used instead.
const HostSetting kHostSettings[] = {
    {&ExplorerWebHosts::ruvScanMainNet, "explorer/ruvScanMainNet", "scan.ruvelant.io"},
    {&ExplorerWebHosts::ruvScanTestNet, "explorer/ruvScanTestNet", "scan-test.ruvelant.io"},
    {&ExplorerWebHosts::ruvScanDevNet, "explorer/ruvScanDevNet", "scan-dev.ruvelant.io"},
    {&ExplorerWebHosts::ethScanMainNet, "explorer/ethScanMainNet", "etherscan.io"},
    {&ExplorerWebHosts::ethScanRopsten, "explorer/ethScanRopsten", "ropsten.etherscan.io"},
    {&ExplorerWebHosts::ethScanRinkeby, "explorer/ethScanRinkeby", "rinkeby.etherscan.io"},
    {&ExplorerWebHosts::btcExplorer, "explorer/btcExplorer", "live.blockcypher.com"},
};

QString link(QString host, const QString& pathPrefix, const QString& value)
{
    // The path prefixes start with "/", so trailing slashes are removed first: "host//" becomes
    // "host".
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // A host stored with its own scheme keeps it, so plain http remains possible; a bare name gets
    // https.
    if (!host.contains(QLatin1String("://")))
        host.prepend(QStringLiteral("https://"));
    // The value is encoded as one path segment: "a/b" becomes "a%2Fb" and cannot add a path level,
    // a query or a fragment.
    return host + pathPrefix + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString ruvScanHost()
{
    const ExplorerWebHosts hosts = explorerWebHosts();
    switch (network()) {
    case Network::MAIN_NET:
        return hosts.ruvScanMainNet;
    case Network::TEST_NET:
        return hosts.ruvScanTestNet;
    case Network::DEV_NET:
        // The last network leaves the switch and shares the final return, so the function also
        // returns a host for a value outside the enumeration.
        break;
    }
    return hosts.ruvScanDevNet;
}

QString ethScanHost()
{
    const ExplorerWebHosts hosts = explorerWebHosts();
    switch (network()) {
    case Network::MAIN_NET:
        return hosts.ethScanMainNet;
    case Network::TEST_NET:
        return hosts.ethScanRopsten;
    case Network::DEV_NET:
        break;
    }
    return hosts.ethScanRinkeby;
}

// "btc" on the main network, "btc-testnet" on every other.
QString btcChain()
{
    return network() == Network::MAIN_NET ? QStringLiteral("btc") : QStringLiteral("btc-testnet");
}

} // namespace

QCoro::Task<bool> webPageLaunch(QObject* /*context*/, std::optional<QString> url)
{
    // Without an address nothing is opened and the caller gets false.
    if (!url)
        co_return false;
    // True means that the request was handed to the system, not that the page has loaded.
    co_return QDesktopServices::openUrl(QUrl(*url));
}

ExplorerWebHosts explorerWebHosts()
{
    // A default QSettings finds its store by the application's organization and name, so these
    // must be set before the first call.
    const QSettings settings;
    ExplorerWebHosts hosts;
    for (const HostSetting& setting : kHostSettings)
        hosts.*setting.member =
            settings.value(QLatin1String(setting.key), QLatin1String(setting.fallback)).toString();
    return hosts;
}

void setExplorerWebHosts(const ExplorerWebHosts& hosts)
{
    // Each field is written, even one equal to its fallback, and from then on the stored value
    // takes precedence over the table.
    QSettings settings;
    for (const HostSetting& setting : kHostSettings)
        settings.setValue(QLatin1String(setting.key), hosts.*setting.member);
}

QString ruvScanTxHashLink(const QString& txHash)
{
    return link(ruvScanHost(), QStringLiteral("/v2/main_tx_detail/"), txHash);
}

QString ruvScanBlockLink(const QString& blockNumber)
{
    return link(ruvScanHost(), QStringLiteral("/v2/main_detail/"), blockNumber);
}

QString ruvScanQtkLink(const QString& contract)
{
    return link(ruvScanHost(), QStringLiteral("/v2/qtk_token/QTK21/"), contract);
}

QString ethScanTxHashLink(const QString& txHash)
{
    return link(ethScanHost(), QStringLiteral("/tx/"), txHash);
}

QString ethScanBlockLink(const QString& blockNumber)
{
    return link(ethScanHost(), QStringLiteral("/block/"), blockNumber);
}

QString ethScanTokenLink(const QString& contract)
{
    return link(ethScanHost(), QStringLiteral("/token/"), contract);
}

QString btcExplorerTxLink(const QString& txHash)
{
    // One host serves all networks here, so the network goes into the path: "/btc/tx/" on the main
    // network, "/btc-testnet/tx/" elsewhere.
    return link(explorerWebHosts().btcExplorer, QLatin1Char('/') + btcChain() + QStringLiteral("/tx/"),
                txHash);
}

QString btcExplorerBlockLink(const QString& blockNumber)
{
    return link(explorerWebHosts().btcExplorer, QLatin1Char('/') + btcChain() + QStringLiteral("/block/"),
                blockNumber);
}

// The value is taken by copy because a coroutine may outlive its caller's string. The result of
// webPageLaunch is dropped, so a caller cannot tell whether the page was opened; the launch
// functions below work the same way.
QCoro::Task<> launchRuvScanWithTxHash(QObject* context, QString value)
{
    co_await webPageLaunch(context, ruvScanTxHashLink(value));
}

QCoro::Task<> launchRuvScanWithBlock(QObject* context, QString value)
{
    co_await webPageLaunch(context, ruvScanBlockLink(value));
}

QCoro::Task<> launchRuvScanWithQtk(QObject* context, QString value)
{
    co_await webPageLaunch(context, ruvScanQtkLink(value));
}

QCoro::Task<> launchEthScanWithTxHash(QObject* context, QString value)
{
    co_await webPageLaunch(context, ethScanTxHashLink(value));
}

QCoro::Task<> launchEthScanWithBlock(QObject* context, QString value)
{
    co_await webPageLaunch(context, ethScanBlockLink(value));
}

QCoro::Task<> launchEthScanWithToken(QObject* context, QString value)
{
    co_await webPageLaunch(context, ethScanTokenLink(value));
}

QCoro::Task<> launchBtcExplorerWithTx(QObject* context, QString value)
{
    co_await webPageLaunch(context, btcExplorerTxLink(value));
}

QCoro::Task<> launchBtcExplorerWithBlock(QObject* context, QString value)
{
    co_await webPageLaunch(context, btcExplorerBlockLink(value));
}
