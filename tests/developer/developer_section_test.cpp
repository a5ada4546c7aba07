/*
 * Tests DeveloperSection without a window, and the deletion of the wallet's rows on real
 * databases. The fixture's services write outside steps into one list, so a test can compare the
 * whole sequence, and a coroutine step named in the failing list throws after it is recorded.
 * These fakes never suspend, so a call that starts a task has finished it on return and its
 * results are checked at once. Tests reach the section through taps, digits and switches or run
 * its tasks directly, then compare steps, toasts, signals and preferences.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "common/task_helpers.h"
#include "database/personalize_db.h"
#include "database/services_db.h"
#include "screen/developer/developer_section.h"

namespace {

// A developer section over a preferences file of its own, with every outside
// step recorded in order.
class Developer : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings prefs{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
    // Read through a lambda at each call, so a test can change it after the services are made.
    Network current = Network::MAIN_NET;
    QStringList steps;
    QStringList toasts;
    QStringList failing; // steps that throw
    bool localOpen = false;

    // The name is taken by value because a coroutine keeps its own copy of such a parameter, while
    // a reference could outlive the caller's temporary string. It is recorded before the throw, so
    // a failed step still shows in the list.
    QCoro::Task<> step(QString name)
    {
        steps << name;
        if (failing.contains(name))
            throw std::runtime_error("failed");
        co_return;
    }

    // The lambdas hold this, so a section made from these services must not outlive the fixture.
    DeveloperServices services()
    {
        DeveloperServices s;
        s.preferences = [this]() -> QSettings& { return prefs; };
        s.network = [this] { return current; };
        s.setLogGate = [this](const QString& key, bool on) {
            steps << QStringLiteral("gate ") + key + (on ? " on" : " off");
        };
        s.removeAllNodes = [this] { return step("removeAllNodes"); };
        s.resetMainConfigs = [this] { return step("resetMainConfigs"); };
        s.restart = [this](const QString& route) { steps << "restart " + route; };
        s.pushRoute = [this](const QString& route) { return step("push " + route); };
        s.deleteWalletRows = [this] { return step("deleteWalletRows"); };
        s.updateNodeList = [this] { return step("updateNodeList"); };
        s.setLaunchState = [this](bool launched) { steps << QStringLiteral("launchState %1").arg(launched); };
        s.clearDeviceUnlock = [this] { return step("clearDeviceUnlock"); };
        s.toast = [this](const QString& text) { toasts << text; };
        // The prefix shows that a text went through translation: a toast made from the bare key
        // would not match.
        s.translate = [](const QString& key) { return "tr:" + key; };
        s.localStoreOpen = [this] { return localOpen; };
        return s;
    }

    void typeCode(DeveloperSection& section, const QString& code)
    {
        for (QChar digit : code)
            section.pressDigit(QString(digit));
    }
};

TEST_F(Developer, TenTapsOpenTheCodeDialogOnlyWhileDebugModeIsOff)
{
    {
        // The inner scope ends this section with nine taps counted.
        DeveloperSection section(services());
        QSignalSpy opened(&section, &DeveloperSection::codeDialogRequested);
        for (int i = 0; i < 9; ++i)
            section.versionTapped();
        EXPECT_EQ(opened.size(), 0);
    }
    // Leaving the settings and coming back starts again at 0.
    DeveloperSection section(services());
    QSignalSpy opened(&section, &DeveloperSection::codeDialogRequested);
    // Had the nine earlier taps been kept, this one would be the tenth and open the dialog.
    section.versionTapped();
    EXPECT_EQ(opened.size(), 0);
    for (int i = 0; i < 9; ++i)
        section.versionTapped();
    EXPECT_EQ(opened.size(), 1);
    section.cancelCodeDialog();
    for (int i = 0; i < 10; ++i)
        section.versionTapped();
    EXPECT_EQ(opened.size(), 2) << "the twentieth tap opens it again";

    prefs.setValue("debug_mode", true);
    // Thirty taps would ask three more times if they counted.
    for (int i = 0; i < 30; ++i)
        section.versionTapped();
    EXPECT_EQ(opened.size(), 2) << "taps do not count while debug mode is on";
}

// The custom button must be tapped exactly three times, after the dialog has opened, for the code
// to lead to the speed test. Two or four taps give debug mode, and so do three that come too
// early.
TEST_F(Developer, TheCodeAndTheHiddenButton)
{
    struct Case {
        int hiddenTaps;
        bool beforeOpened; // the taps come before the dialog finished opening
        bool speedTest;
    };
    const Case cases[] = {
        {0, false, false}, {2, false, false}, {3, false, true}, {4, false, false}, {3, true, false},
    };
    for (const Case& c : cases) {
        prefs.clear();
        steps.clear();
        toasts.clear();
        // A new section for each case, so no hidden taps carry over; the preferences are cleared
        // above because an earlier case may have left debug mode on.
        DeveloperSection section(services());
        QSignalSpy finished(&section, &DeveloperSection::codeDialogFinished);
        QSignalSpy rejected(&section, &DeveloperSection::codeRejected);
        if (!c.beforeOpened)
            section.codeDialogOpened();
        for (int i = 0; i < c.hiddenTaps; ++i)
            section.customButtonTapped();
        if (c.beforeOpened)
            section.codeDialogOpened();

        // The wrong code comes between the hidden taps and the right code, so the speed test case
        // also shows that a refusal does not reset the taps.
        typeCode(section, "0000");
        EXPECT_EQ(rejected.size(), 1) << "a wrong code is refused";
        EXPECT_EQ(section.enteredLength(), 0);
        EXPECT_EQ(finished.size(), 0);

        typeCode(section, DeveloperSection::kDefaultAccessCode);
        EXPECT_EQ(finished.size(), 1) << c.hiddenTaps;
        // Either the speed test opens or debug mode goes on, never both, and only debug mode shows
        // a toast.
        EXPECT_EQ(steps.contains("push /easteregg/tps"), c.speedTest) << c.hiddenTaps;
        EXPECT_EQ(section.debugMode(), !c.speedTest) << c.hiddenTaps;
        EXPECT_EQ(toasts, c.speedTest ? QStringList() : QStringList{"tr:settings_dev_debug_mode_activate"});
    }
}

// A stored code counts only when it is four digits: 739 is too short, 73910 too long and 73a1
// holds a letter, so all three fall back to the default. One section serves every case, which
// shows that the setting is read anew at each call.
TEST_F(Developer, TheAccessCodeIsASetting)
{
    DeveloperSection section(services());
    const std::pair<QVariant, QString> cases[] = {
        {QVariant(), DeveloperSection::kDefaultAccessCode}, {"7391", "7391"},
        {"739", DeveloperSection::kDefaultAccessCode},      {"73910", DeveloperSection::kDefaultAccessCode},
        {"73a1", DeveloperSection::kDefaultAccessCode},
    };
    for (const auto& [stored, code] : cases) {
        if (stored.isValid())
            prefs.setValue(DeveloperSection::kAccessCodeKey, stored);
        else
            prefs.remove(DeveloperSection::kAccessCodeKey);
        EXPECT_EQ(section.accessCode(), code) << stored.toString().toStdString();
    }
    prefs.setValue(DeveloperSection::kAccessCodeKey, "7391");
    QSignalSpy finished(&section, &DeveloperSection::codeDialogFinished);
    // The refused digits are dropped, so the four typed next are read as a code of their own.
    typeCode(section, DeveloperSection::kDefaultAccessCode);
    EXPECT_EQ(finished.size(), 0) << "the default no longer opens it";
    typeCode(section, "7391");
    EXPECT_TRUE(section.debugMode());
}

// Switching to the state already in force does nothing; a real change is written and answered with
// a toast.
TEST_F(Developer, DebugModeSwitch)
{
    DeveloperSection section(services());
    runTask(section.switchDebugMode(false));
    EXPECT_FALSE(prefs.contains("debug_mode")) << "already off: no write";
    EXPECT_TRUE(toasts.isEmpty());
    runTask(section.switchDebugMode(true));
    EXPECT_EQ(prefs.value("debug_mode").toBool(), true);
    runTask(section.switchDebugMode(false));
    // Compared as text to show that the key stays, holding false; switching off a log key removes
    // the key instead.
    EXPECT_EQ(prefs.value("debug_mode").toString(), "false");
    EXPECT_EQ(toasts,
              (QStringList{"tr:settings_dev_debug_mode_activate", "tr:settings_dev_debug_mode_deactivate"}));
}

TEST_F(Developer, LogSwitchesSetTheGateAndRemoveTheKeyWhenOff)
{
    DeveloperSection section(services());
    // Runs over the section's own list, so a log key added there is covered too.
    for (const QString& key : DeveloperSection::logKeys()) {
        steps.clear();
        runTask(section.setLogSwitch(key, true));
        EXPECT_EQ(prefs.value(key).toBool(), true) << key.toStdString();
        runTask(section.setLogSwitch(key, false));
        EXPECT_FALSE(prefs.contains(key)) << "turned off, the key is gone: " << key.toStdString();
        EXPECT_EQ(steps, (QStringList{"gate " + key + " on", "gate " + key + " off"}));
    }
    // debug_mode is a real preference, but this call must not write it.
    runTask(section.setLogSwitch("debug_mode", true));
    EXPECT_FALSE(prefs.contains("debug_mode")) << "only the five log keys";
}

// A valid choice is stored and followed by three steps, with the restart last, so the app starts
// again only after the nodes and the configuration have been reset. Choosing the development
// network or the current one must leave no trace.
TEST_F(Developer, NetworkSwitchResetsTheConfiguration)
{
    struct Case {
        Network from;
        Network to;
        bool switches;
    };
    const Case cases[] = {
        {Network::MAIN_NET, Network::TEST_NET, true},  {Network::TEST_NET, Network::MAIN_NET, true},
        {Network::DEV_NET, Network::TEST_NET, true},   {Network::MAIN_NET, Network::LOCAL_NET, true},
        {Network::LOCAL_NET, Network::DEV_NET, false}, // the development network cannot be chosen
        {Network::MAIN_NET, Network::DEV_NET, false},  {Network::TEST_NET, Network::TEST_NET, false},
    };
    for (const Case& c : cases) {
        prefs.clear();
        steps.clear();
        current = c.from;
        DeveloperSection section(services());
        // The choice arrives as text, the form in which the network row's options carry it.
        section.selectNetwork(networkText(c.to));
        if (c.switches) {
            EXPECT_EQ(prefs.value("network").toString(), networkText(c.to));
            EXPECT_EQ(steps, (QStringList{"removeAllNodes", "resetMainConfigs", "restart /"}));
        } else {
            EXPECT_FALSE(prefs.contains("network"));
            EXPECT_TRUE(steps.isEmpty());
        }
    }
    // A failure after the write keeps the new network for the next start.
    prefs.clear();
    steps.clear();
    current = Network::MAIN_NET;
    // The second step throws, so the restart after it is not reached.
    failing << "resetMainConfigs";
    DeveloperSection section(services());
    runTask(section.switchNetwork(Network::TEST_NET));
    EXPECT_EQ(prefs.value("network").toString(), "Network.TEST_NET");
    EXPECT_EQ(steps, (QStringList{"removeAllNodes", "resetMainConfigs"}));
    section.selectNetwork("Network.NOPE");
    EXPECT_EQ(steps.size(), 2) << "an unknown network text does nothing";
}

TEST_F(Developer, RowsInOrderAndTheLocalNetworkOnlyHere)
{
    prefs.setValue("log_print_btc", true);
    current = Network::LOCAL_NET;
    DeveloperSection section(services());
    QStringList ids;
    for (const QVariant& row : section.rows())
        ids << row.toMap().value("id").toString();
    EXPECT_EQ(ids, (QStringList{"debug_mode_switch", "network_switch", "log_print_main", "log_print_ruv_key",
                                "log_print_web3_ruv", "log_print_web3_eth", "log_print_btc", "memory_db",
                                "local_db", "service_db", "personal_db", "clear_database"}));
    const QVariantMap network = section.rows().at(1).toMap();
    EXPECT_EQ(network.value("value").toString(), "Network.LOCAL_NET");
    QStringList offered;
    for (const QVariant& option : network.value("options").toList())
        offered << option.toMap().value("value").toString();
    // The development network is missing from the options, although a section can be running on
    // it.
    EXPECT_EQ(offered, (QStringList{"Network.MAIN_NET", "Network.TEST_NET", "Network.LOCAL_NET"}));
    // Row 6 is log_print_btc, the one log key set above; row 2 is log_print_main, which has no
    // stored value and so reads as off.
    EXPECT_TRUE(section.rows().at(6).toMap().value("checked").toBool());
    EXPECT_FALSE(section.rows().at(2).toMap().value("checked").toBool());
    EXPECT_EQ(section.rows().at(7).toMap().value("title").toString(), "Memory DB Viewer");
}

TEST_F(Developer, ViewerRowsAndTheLocalStore)
{
    DeveloperSection section(services());
    QSignalSpy viewer(&section, &DeveloperSection::viewerRequested);
    section.tapRow("local_db");
    EXPECT_EQ(viewer.size(), 0) << "no local store opened in this engine";
    // A second section is made after the store opens, so the test does not depend on whether the
    // first one would notice the change.
    localOpen = true;
    DeveloperSection open(services());
    QSignalSpy openViewer(&open, &DeveloperSection::viewerRequested);
    // Five taps but four requests: debug_mode_switch is not a viewer row.
    for (const char* id : {"memory_db", "local_db", "service_db", "personal_db", "debug_mode_switch"})
        open.tapRow(id);
    ASSERT_EQ(openViewer.size(), 4);
    EXPECT_EQ(openViewer.at(1).at(0).toString(), "local");
    EXPECT_EQ(openViewer.at(3).at(1).toString(), "Personal DB Viewer");
}

TEST_F(Developer, ClearingAsksFirstThenWipesInOrder)
{
    // The network choice must survive the clearing; everything else stored here must go, the
    // screen lock's failure count and retry time included.
    prefs.setValue("network", "Network.TEST_NET");
    prefs.setValue("debug_mode", true);
    prefs.setValue("screen_lock", "scrypt$...");
    prefs.setValue("screen_lock_failures", 6);
    prefs.setValue("screen_lock_retry_at", 123456);
    prefs.setValue("log_print_main", true);
    prefs.setValue("crypto", "{sealed}");
    prefs.setValue("do_not_show_me_today", "20261217");
    DeveloperSection section(services());
    QSignalSpy asked(&section, &DeveloperSection::clearConfirmationRequested);
    QSignalSpy rebuilt(&section, &DeveloperSection::changed);

    section.setSwitch("clear_database", true);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_GE(rebuilt.size(), 1) << "the switch goes back off";
    EXPECT_TRUE(steps.isEmpty()) << "nothing is cleared before the confirmation";
    EXPECT_TRUE(prefs.contains("screen_lock"));
    section.setSwitch("clear_database", false);
    EXPECT_EQ(asked.size(), 1);

    // The device unlock is cleared first and the restart comes last, so the app starts again only
    // after the other steps are done.
    section.confirmClear();
    // The false launch state is written as 0 by arg, hence launchState 0.
    EXPECT_EQ(steps, (QStringList{"clearDeviceUnlock", "deleteWalletRows", "updateNodeList", "launchState 0",
                                  "restart /"}));
    EXPECT_EQ(prefs.allKeys(), QStringList{"network"});
    EXPECT_EQ(prefs.value("network").toString(), "Network.TEST_NET") << "the network choice stays";

    // An absent or unknown network choice comes back as the main network.
    for (const QVariant& stored : {QVariant(), QVariant("Network.NOPE")}) {
        // Emptied in each round, so that the network written by the round before does not take the
        // place of the value under test.
        prefs.clear();
        if (stored.isValid())
            prefs.setValue("network", stored);
        runTask(section.clearDatabases());
        EXPECT_EQ(prefs.value("network").toString(), "Network.MAIN_NET");
    }
}

TEST_F(Developer, ClearingStopsAtAFailedNodeList)
{
    prefs.setValue("debug_mode", true);
    // The third step fails, when the device unlock and the wallet rows are already cleared.
    failing << "updateNodeList";
    DeveloperSection section(services());
    runTask(section.clearDatabases());
    EXPECT_EQ(steps, (QStringList{"clearDeviceUnlock", "deleteWalletRows", "updateNodeList"}))
        << "the launch state stays and the user stays on the settings";
    // The preferences are cleared even though the node list fails, so debug mode is off
    // afterwards.
    EXPECT_FALSE(prefs.contains("debug_mode"));
}

// Runs deleteWalletRows on real databases: one row in each of the two it is given, and one in a
// third that it is not given.
TEST(DeveloperWipe, DeletesEveryWalletTableAndNothingElse)
{
    QTemporaryDir dir;
    ServicesDb services(Network::TEST_NET, dir.path());
    PersonalizeDb personalize(Network::TEST_NET, dir.path());
    KeystoreData keystore;
    keystore.pubHash = "ab";
    keystore.priority = 0;
    keystore.body = "{}";
    runTask(services.insertOnConflictUpdate(services.keystore(), keystore));
    AddressBookData entry;
    entry.netCcyId = "1";
    entry.recipient = "0x1";
    entry.updateDt = QDateTime::currentDateTimeUtc();
    entry.body = "{}";
    runTask(personalize.insertOnConflictUpdate(personalize.addressBook(), entry));
    // Same folder, other network: the two databases must be kept apart by network alone, or the
    // deletion below would reach this row too.
    ServicesDb otherNetwork(Network::MAIN_NET, dir.path());
    KeystoreData other = keystore;
    other.pubHash = "cd";
    runTask(otherNetwork.insertOnConflictUpdate(otherNetwork.keystore(), other));

    runTask(deleteWalletRows(services, personalize));
    EXPECT_TRUE(runTask(services.allKeystoreList().get()).isEmpty());
    EXPECT_TRUE(runTask(personalize.customSelect("SELECT * FROM address_book", {}, {"address_book"}).get())
                    .isEmpty());
    EXPECT_EQ(runTask(otherNetwork.allKeystoreList().get()).size(), 1) << "other networks keep their data";
}

} // namespace
