/*
 * Builds explorer page addresses for the three chains and opens them through the desktop's URL
 * handler. Each launch coroutine turns its value into an address with the matching link function
 * and awaits webPageLaunch(), dropping the bool it returns. Hosts and network are looked up at
 * each call, so an address reflects the network reported at that moment.
 */
#include "network/web_page_launch.h"

#include <QDesktopServices>
#include <QUrl>

#include "config/network_type.h"
#include "network/api_list.h"

namespace {

QString link(QString host, const QString& pathPrefix, const QString& value)
{
    // The path prefixes begin with a slash, so trailing ones are removed to avoid a double slash.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // A host that already names a scheme keeps it; only a bare one gets the default.
    if (!host.contains(QLatin1String("://")))
        host.prepend(QStringLiteral("https://"));
    // Encoding keeps the value within one path segment: "a/b" becomes "a%2Fb", while a hexadecimal
    // hash passes unchanged.
    return host + pathPrefix + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString ruvScanHost()
{
    return ruvelantApi().explorerWeb.hostFor(network());
}

QString ethScanHost()
{
    return ethereumApi().explorerWeb.hostFor(network());
}

// "btc" on the main network, "btc-testnet" on every other.
QString btcChain()
{
    return network() == Network::MAIN_NET ? QStringLiteral("btc") : QStringLiteral("btc-testnet");
}

} // namespace

QCoro::Task<bool> webPageLaunch(QObject* /*context*/, std::optional<QString> url)
{
    // The lambda captures nothing and takes the page by value, so its coroutine depends on no
    // state outside its own frame.
    co_return co_await webPageLaunch(nullptr, std::move(url), [](QString page) -> QCoro::Task<bool> {
        co_return QDesktopServices::openUrl(QUrl(page));
    });
}

QCoro::Task<bool> webPageLaunch(QObject* /*context*/, std::optional<QString> url,
                                std::function<QCoro::Task<bool>(QString url)> systemOpener)
{
    // An absent address returns false without calling the opener; an empty but present one is
    // still passed on.
    if (!url)
        co_return false;
    co_return co_await systemOpener(*url);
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
    // Unlike the other two chains, Bitcoin has one host for all networks, and the network is
    // chosen by the path: "/btc/tx/" or "/btc-testnet/tx/".
    return link(bitcoinApi().explorerWeb, QLatin1Char('/') + btcChain() + QStringLiteral("/tx/"), txHash);
}

// The number is text and isn't checked; an empty one yields an address ending in "/block/".
QString btcExplorerBlockLink(const QString& blockNumber)
{
    return link(bitcoinApi().explorerWeb, QLatin1Char('/') + btcChain() + QStringLiteral("/block/"),
                blockNumber);
}

// The value is taken by copy, here and in the launchers below, so the coroutine's frame owns it
// even if the caller's string is gone before the await ends.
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
