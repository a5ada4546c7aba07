/*
 * Checks which URL reaches the system opener when an explorer launcher runs, and how a value is
 * encoded into a link. The fixture routes https URLs to a catcher object, so a launcher's result
 * is read from its list. The selected network and the loaded endpoint list are shared state: a
 * test sets the network first, then loads the list, then launches. The fixture puts the network
 * back afterwards but leaves the endpoint list as the last test loaded it.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "common/task_helpers.h"
#include "config/network_type.h"
#include "network/api_list.h"
#include "network/web_page_launch.h"

namespace {

// Takes the URLs that the system opener would hand to a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Qt calls this by its name, "open", so it must stay a slot that takes one QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

class ExplorerLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A handler covers one scheme only; an http link would bypass the catcher.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        savedNetwork = network();
    }
    void TearDown() override
    {
        // Must come before the catcher, a member of the fixture, is destroyed, or Qt would keep a
        // handler to a dead object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        setNetwork(savedNetwork);
    }
    UrlCatcher catcher;
    Network savedNetwork = Network::MAIN_NET;
};

TEST_F(ExplorerLinks, AbsentUrlOpensNothing)
{
    EXPECT_FALSE(runTask(webPageLaunch(nullptr, std::nullopt)));
    EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST_F(ExplorerLinks, UrlOpensInTheSystemBrowser)
{
    EXPECT_TRUE(runTask(webPageLaunch(nullptr, QStringLiteral("https://example.org/faq"))));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl(QStringLiteral("https://example.org/faq")));
}

TEST_F(ExplorerLinks, BuildersFollowTheSelectedNetwork)
{
    using Builder = QCoro::Task<> (*)(QObject*, QString);
    struct Case {
        Network network;
        Builder builder;
        const char* expected;
    };
    // Etherscan and BlockCypher have no separate dev host here: DEV_NET expects the same sepolia
    // and btc-testnet addresses as TEST_NET.
    const Case cases[] = {
        {Network::MAIN_NET, launchRuvScanWithTxHash, "https://scan.ruvelant.io/v2/main_tx_detail/0xab"},
        {Network::TEST_NET, launchRuvScanWithBlock, "https://scan-test.ruvelant.io/v2/main_detail/0xab"},
        {Network::DEV_NET, launchRuvScanWithQtk, "https://scan-dev.ruvelant.io/v2/qtk_token/QTK21/0xab"},
        {Network::MAIN_NET, launchEthScanWithTxHash, "https://etherscan.io/tx/0xab"},
        {Network::TEST_NET, launchEthScanWithBlock, "https://sepolia.etherscan.io/block/0xab"},
        {Network::DEV_NET, launchEthScanWithToken, "https://sepolia.etherscan.io/token/0xab"},
        {Network::MAIN_NET, launchBtcExplorerWithTx, "https://live.blockcypher.com/btc/tx/0xab"},
        {Network::TEST_NET, launchBtcExplorerWithTx, "https://live.blockcypher.com/btc-testnet/tx/0xab"},
        {Network::DEV_NET, launchBtcExplorerWithBlock, "https://live.blockcypher.com/btc-testnet/block/0xab"},
        {Network::MAIN_NET, launchBtcExplorerWithBlock, "https://live.blockcypher.com/btc/block/0xab"},
    };
    for (const Case& c : cases) {
        setNetwork(c.network);
        runTask(loadApiList()); // the hosts of the network's bundled endpoints
        catcher.opened.clear();
        runTask(c.builder(nullptr, QStringLiteral("0xab")));
        // Stops the test before the index below could read an empty list.
        ASSERT_EQ(catcher.opened.size(), 1) << c.expected;
        EXPECT_EQ(catcher.opened[0].toString(QUrl::FullyEncoded), QLatin1String(c.expected));
    }
}

TEST_F(ExplorerLinks, ValueStaysInsideItsPathSegment)
{
    setNetwork(Network::MAIN_NET);
    runTask(loadApiList());
    EXPECT_EQ(ethScanTxHashLink(QString()), QStringLiteral("https://etherscan.io/tx/"));
    // The slash becomes %2F, so the two dots stay plain text and cannot climb to a parent path;
    // the question mark becomes %3F and starts no query.
    EXPECT_EQ(ethScanTxHashLink(QStringLiteral("a b/../c?d")),
              QStringLiteral("https://etherscan.io/tx/a%20b%2F..%2Fc%3Fd"));
}

} // namespace

#include "explorer_links_test.moc"
