/*
 * Runs refreshData() against local fake servers and judges it by its log lines, by the coin rows
 * left in the database and by which servers were asked. SetUp() builds a clean configuration and
 * points the endpoint list at the fakes; a test then scripts replies or swaps the gateway and
 * calls refresh(), which captures stdout for one run.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "app/app_config.h"
#include "app/engine_context.h"
#include "common/fakes/fake_http_server.h"
#include "common/fakes/platform_service_fakes.h"
#include "common/task_helpers.h"
#include "database/services_db.h"
#include "network/api_list.h"
#include "utils/log_print.h"

namespace {

// The configuration pointed at fake gateway, service and market-data hosts.
class RefreshDataTest : public ::testing::Test {
protected:
    fakes::FakeGateway gateway;
    fakes::FakeServiceApi service;
    fakes::FakeMarketData market;

    void SetUp() override
    {
        EngineContext::releaseThreadState();
        QSettings prefs;
        prefs.clear();
        prefs.sync();
        // The preferences are cleared before initConfig() reads them, and initConfig() runs before
        // useGateway(), which loads the endpoints for whatever network() returns by then.
        runTask(initConfig());
        useGateway(gateway.baseUrl());
    }
    void TearDown() override
    {
        setLogPrintEnabled(false);
        EngineContext::releaseThreadState();
    }
    void useGateway(const QString& host)
    {
        loadApiListFromJson(QStringLiteral(R"({"ruvelant":{"gateway":"%1","api":"%2"},)"
                                           R"("ethereum":{"infuraJsonRpc":"http://127.0.0.1:1/eth"},)"
                                           R"("marketData":{"marketDataApi":"%3"}})")
                                .arg(host, service.baseUrl(), market.baseUrl())
                                .toUtf8(),
                            network());
    }
    // Runs the refresh with the application's log gate on; yields what it printed.
    QString refresh()
    {
        setLogPrintEnabled(true);
        testing::internal::CaptureStdout();
        // The failure is held until the capture has ended and the gate is off again: thrown on at
        // once, it would leave stdout captured, and googletest allows one capture at a time.
        std::exception_ptr failure;
        try {
            runTask(refreshData());
        } catch (...) {
            failure = std::current_exception();
        }
        const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
        setLogPrintEnabled(false);
        if (failure)
            std::rethrow_exception(failure);
        return out;
    }
};

TEST_F(RefreshDataTest, RefreshesNodesCoinsAndBalancesInOrder)
{
    gateway.setNodeList({fakes::nodeEntry(1, "0x0000000000000001")});
    service.setCoinList({fakes::coinEntry("010000000002", "ETH", {}, "ethereum")});
    const QString out = refresh();
    const QStringList expected = {"[refreshData] reload node list[1]", "[refreshData] reload coin list[1]",
                                  "[refreshData] reload balance map[0]", "[refreshData] done refresh data."};
    // Each search starts where the previous line was found, so a line printed too early counts as
    // missing.
    qsizetype at = 0;
    for (const QString& line : expected) {
        at = out.indexOf(line, at);
        EXPECT_GE(at, 0) << line.toStdString() << "\n" << out.toStdString();
    }
    EXPECT_EQ(runTask(serviceDb()->allCoinInfoList().get()).size(), 1);
}

TEST_F(RefreshDataTest, StopsAtTheFirstFailure)
{
    // Just the gateway moves. The service fake still answers, so its empty request list shows that
    // the failed node step ended the run.
    useGateway("http://127.0.0.1:1"); // nothing listens there
    EXPECT_ANY_THROW(refresh());
    EXPECT_TRUE(service.requests().isEmpty()); // the coin list was not asked for
}

} // namespace
