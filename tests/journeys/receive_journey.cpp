// Journey 3: receive and share. The receive sheet's link (copied, as its share
// button does on this desktop), given to a second Pexlo start on the same
// profile, opens the send sheet of the running window with the link's recipient
// and coin (the receive link names no amount).
#include "journey_fixture.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

#include "common/running_pexlo.h"
#include "widget/navigator/app_navigator.h"

namespace journeys {

TEST_F(Journey, Receive)
{
    startLocalnet(false);
    startPexlo();
    createKey(QStringLiteral("Receiver"));
    ASSERT_FALSE(HasFatalFailure());
    const WalletAddresses wallet = walletAddresses();

    openCoinDetail(kRuv);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* button = findNow(QStringLiteral("walletDetailReceive"));
        return button && button->property("enabledTap").toBool();
    }));
    ASSERT_TRUE(tap(QStringLiteral("walletDetailReceive")));
    ASSERT_TRUE(find(QStringLiteral("receiveSheet")));
    EXPECT_EQ(textOf(QStringLiteral("receiveAddress")), wallet.ruvId);
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(tap(QStringLiteral("receiveShare")));
    ASSERT_TRUE(waitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }));
    shoot(QStringLiteral("receive_sheet"));
    const QString link = QGuiApplication::clipboard()->text().section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(link.startsWith(QStringLiteral("https://"))) << link.toStdString();
    ASSERT_TRUE(tap(QStringLiteral("receiveClose")));
    ASSERT_TRUE(waitFor([&] { return !findNow(QStringLiteral("receiveSheet")); }));
    ASSERT_TRUE(tap(QStringLiteral("walletDetailBack")));
    ASSERT_TRUE(routeIs(QStringLiteral("/wallet_main")));

    // A second start with the link hands it over and ends; the running window opens
    // the send sheet.
    const QString home = QFileInfo(qEnvironmentVariable("XDG_DATA_HOME")).path();
    RunningPexlo second(home, {link});
    ASSERT_EQ(second.waitForExit(20000), 0) << second.log();
    ASSERT_TRUE(find(QStringLiteral("sendSheet"), 10000)) << describeWindow().toStdString();
    EXPECT_TRUE(waitFor([&] { return textOf(QStringLiteral("input_address")) == wallet.ruvId; }))
        << textOf(QStringLiteral("input_address")).toStdString();
    EXPECT_TRUE(waitFor([&] {
        return textOf(QStringLiteral("balanceText")).endsWith(QStringLiteral(" RUV"));
    })) << textOf(QStringLiteral("balanceText")).toStdString();
    const QString amount = textOf(QStringLiteral("input_amount"));
    EXPECT_TRUE(amount.isEmpty() || amount == QStringLiteral("0")) << amount.toStdString();
    shoot(QStringLiteral("send_sheet_from_link"));
}

} // namespace journeys
