#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "app/app_settings.h"
#include "common/event_wait.h"
#include "common/running_pexlo.h"
#include "common/task_helpers.h"
#include "database/local_store_db.h"

namespace {

// A running Pexlo on a profile of its own, with its log gate on, reached over the
// private session bus that this test program runs in.
class DesktopBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty()) << "run inside dbus-run-session";
        QSettings prefs(home.filePath("config/Pexlo/Pexlo.conf"), QSettings::IniFormat);
        prefs.setValue("log_print_main", true);
        prefs.sync();
        pexlo = std::make_unique<RunningPexlo>(home.path(), QStringList{});
        ASSERT_TRUE(pexlo->waitForOutput("DeviceStatusBarHeight : ")) << pexlo->log();
        // The name is claimed before the window loads.
        ASSERT_TRUE(waitUntil([&] { return gdbus({"Activate", "{}"}).exitCode == 0; })) << pexlo->log();
    }

    struct Call {
        int exitCode = -1;
        QString output;
    };
    // gdbus call on the wallet's object: method of org.freedesktop.Application, then
    // its arguments in GVariant text.
    Call gdbus(const QStringList& methodAndArgs)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{"call",          "--session",
                         "--timeout",     "10",
                         "--dest",        AppSettings::applicationId(),
                         "--object-path", "/com/pexlo/wallet",
                         "--method",      "org.freedesktop.Application." + methodAndArgs.first()};
        args << methodAndArgs.mid(1);
        process.start("gdbus", args);
        process.waitForFinished(15000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAll())};
    }

    std::optional<QString> storedLink()
    {
        LocalStoreDb store(home.filePath("data/Pexlo/Pexlo"));
        return runTask(store.getDeliverScheme().getSingleOrNull());
    }

    QTemporaryDir home;
    std::unique_ptr<RunningPexlo> pexlo;
};

TEST_F(DesktopBusTest, OpenHandsEachLinkToTheApplicationOnce)
{
    const QString link = "ruvelant://transaction?to=0xab&value=1.5";
    const Call open = gdbus({"Open", "['" + link + "']", "{}"});
    ASSERT_EQ(open.exitCode, 0) << open.output.toStdString();
    EXPECT_EQ(open.output.trimmed(), "()");

    std::optional<QString> stored;
    ASSERT_TRUE(waitUntil([&] { return (stored = storedLink()).has_value(); })) << pexlo->log();
    EXPECT_EQ(stored, link);
    // Delivered once: the application takes the stored link, and the shell, whose
    // delivery was acknowledged, does not send it again.
    {
        LocalStoreDb store(home.filePath("data/Pexlo/Pexlo"));
        EXPECT_EQ(runTask(store.deleteDeliverScheme()), 1);
    }
    waitUntil([] { return false; }, 1500);
    EXPECT_FALSE(storedLink().has_value());
}

TEST_F(DesktopBusTest, OnlyTheWalletsLinksAreTaken)
{
    // Another site's link and a file are refused like on the command line; the
    // call itself succeeds, so a caller learns nothing more.
    const Call open =
        gdbus({"Open", "['https://evil.example/share?wid=1', 'file:///etc/passwd', 'type=x']", "{}"});
    ASSERT_EQ(open.exitCode, 0) << open.output.toStdString();
    waitUntil([] { return false; }, 1500);
    EXPECT_FALSE(storedLink().has_value());
}

TEST_F(DesktopBusTest, ActivateAnswersAndActionsAreNotSupported)
{
    const Call activate = gdbus({"Activate", "{}"});
    EXPECT_EQ(activate.exitCode, 0);
    EXPECT_EQ(activate.output.trimmed(), "()");

    const Call action = gdbus({"ActivateAction", "'quit'", "[]", "{}"});
    EXPECT_NE(action.exitCode, 0);
    EXPECT_TRUE(action.output.contains("org.freedesktop.DBus.Error.NotSupported"))
        << action.output.toStdString();
}

TEST_F(DesktopBusTest, ASecondInstanceDoesNotTakeTheName)
{
    // The running wallet owns the name; a second start hands over and ends.
    RunningPexlo second(home.path(), {"ruvelant://transaction?to=0xcd"});
    EXPECT_EQ(second.waitForExit(), 0) << second.log();
    EXPECT_EQ(gdbus({"Activate", "{}"}).exitCode, 0);
    EXPECT_EQ(pexlo->process.state(), QProcess::Running);
}

} // namespace
