/*
 * Drives the settings screen's model through a bundle of callbacks that stand in for the platform,
 * the network, the window and the stores. The tests tap rows or set switches by id, then check the
 * section maps the model offers, the signals it emits and the calls that reached the callbacks.
 * The callbacks capture local variables by reference, so a test can change the network or locale
 * under a living model and see whether the next tap follows. Window and Ethereum calls are
 * coroutines, so those tests run the task or wait on the event loop before they look at the
 * result.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "screen/settings/settings_model.h"

namespace {

// Reads the nested variant maps by key and keeps their order, so comparing the result checks both
// which sections exist and how they are sorted.
QStringList sectionTitles(const SettingsModel& model)
{
    QStringList titles;
    for (const QVariant& section : model.sections())
        titles.append(section.toMap().value(QStringLiteral("titleKey")).toString());
    return titles;
}

QStringList rowIds(const SettingsModel& model, int section)
{
    QStringList ids;
    // A section index out of range gives an invalid variant, which turns into an empty map and an
    // empty list, so a missing section shows up as no rows rather than a crash.
    for (const QVariant& row : model.sections().value(section).toMap().value(QStringLiteral("rows")).toList())
        ids.append(row.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

TEST(SettingsModel, SectionsByPlatformAndDebugMode)
{
    const QString manage = QStringLiteral("settings_manage_section_title");
    const QString desktop = QStringLiteral("settings_desktop_section_title");
    const QString ethereum = QStringLiteral("settings_ethereum_section_title");
    const QString service = QStringLiteral("settings_service_section_title");
    const QString dev = QStringLiteral("settings_dev_title");
    struct Case {
        SettingsPlatform platform;
        bool debug;
        QStringList titles;
    };
    // The desktop section appears on Linux, macOS and Windows and is absent on Android and iOS.
    // Debug mode adds the developer section at the end, whichever platform it is. The later
    // sections therefore move up by one on a phone, and code that addresses a section by index has
    // to allow for that.
    const Case cases[] = {
        {SettingsPlatform::Linux, false, {manage, desktop, ethereum, service}},
        {SettingsPlatform::Linux, true, {manage, desktop, ethereum, service, dev}},
        {SettingsPlatform::MacOS, false, {manage, desktop, ethereum, service}},
        {SettingsPlatform::Windows, true, {manage, desktop, ethereum, service, dev}},
        {SettingsPlatform::Android, false, {manage, ethereum, service}},
        {SettingsPlatform::IOS, true, {manage, ethereum, service, dev}},
    };
    for (const Case& c : cases) {
        SettingsServices services;
        services.platform = c.platform;
        services.isDebugMode = [&c] { return c.debug; };
        SettingsModel model(services);
        EXPECT_EQ(sectionTitles(model), c.titles) << int(c.platform) << c.debug;
    }
    // Default services give the desktop layout, so index 1 is the desktop section and index 2 the
    // Ethereum one.
    SettingsModel linux(SettingsServices{});
    EXPECT_EQ(rowIds(linux, 0), (QStringList{"lock", "export", "import"}));
    EXPECT_EQ(rowIds(linux, 1), (QStringList{"always_on_top", "service_pages_inside"}));
    EXPECT_EQ(rowIds(linux, 2), (QStringList{"ethereum_node", "ethereum_api_key"}));
    EXPECT_EQ(rowIds(linux, 3),
              (QStringList{"notices", "white_paper", "user_guide", "qna", "licenses", "version"}));
}

// The Ethereum rows say what is unset, show a node by its host alone (its path
// may hold a key), and store a value only when its check passed.
TEST(SettingsModel, EthereumSettingsAreSaidAndSavedOnlyOnceChecked)
{
    QString node;
    QString apiKey;
    QStringList asked;
    SettingsServices services;
    services.ethereumNode = [&] { return node; };
    services.ethereumAccountApiKeySet = [&] { return !apiKey.isEmpty(); };
    // The check passes for values that start with "good".
    const auto saver = [&](QString& stored) {
        return [&](QString value) -> QCoro::Task<QString> {
            asked.append(value);
            // An empty value skips the check because it means removing the setting.
            if (!value.isEmpty() && !value.startsWith(QLatin1String("good")))
                co_return QStringLiteral("refused: ") + value;
            stored = value;
            co_return QString();
        };
    };
    services.saveEthereumNode = saver(node);
    services.saveEthereumAccountApiKey = saver(apiKey);
    SettingsModel model(services);
    // Builds the sections anew on each call, so a subtitle read after a save shows the new state.
    // Row 0 is the node and row 1 the API key.
    const auto ethereumRow = [&](int index) {
        return model.sections().value(2).toMap().value("rows").toList().value(index).toMap();
    };

    EXPECT_EQ(ethereumRow(0).value("subtitle").toString(), "settings_ethereum_node_unset");
    EXPECT_EQ(ethereumRow(1).value("subtitle").toString(), "settings_ethereum_api_key_unset");
    QSignalSpy edits(&model, &SettingsModel::ethereumEditRequested);
    // A tap on an Ethereum row only asks for an editor, naming the row in the signal; nothing is
    // saved by it.
    model.tapRow(QStringLiteral("ethereum_api_key"));
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.first().first().toString(), "ethereum_api_key");

    struct Case {
        const char* id;
        QString typed;
        QString error; // "" when stored
    };
    // For each setting a refused value comes before an accepted one, so the accepted case also
    // proves that the earlier error text is cleared.
    const Case cases[] = {
        {"ethereum_node", QStringLiteral("http://bad/v3/KEY"), QStringLiteral("refused: http://bad/v3/KEY")},
        {"ethereum_node", QStringLiteral(" good://node.example:8545/v3/KEY \n"), QString()},
        {"ethereum_api_key", QStringLiteral("bad"), QStringLiteral("refused: bad")},
        {"ethereum_api_key", QStringLiteral("goodkey"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new spy for each case counts that case's signal alone.
        QSignalSpy saved(&model, &SettingsModel::ethereumSettingSaved);
        runTask(model.saveEthereumSettingTask(QString::fromLatin1(c.id), c.typed));
        // The value is trimmed before it reaches the check. The second case depends on it: with
        // its leading space the text would not start with "good" and would be refused.
        EXPECT_EQ(asked.last(), c.typed.trimmed());
        EXPECT_EQ(model.ethereumError(), c.error);
        EXPECT_FALSE(model.ethereumChecking());
        EXPECT_EQ(saved.size(), c.error.isEmpty() ? 1 : 0);
    }
    EXPECT_EQ(node, "good://node.example:8545/v3/KEY");
    // A set node is shown as finished text under subtitleText, while the unset state is a text key
    // under subtitle. Scheme, host and port stay, and "/v3/KEY" shrinks to "/…".
    EXPECT_EQ(ethereumRow(0).value("subtitleText").toString(), "good://node.example:8545/…");
    EXPECT_EQ(ethereumRow(1).value("subtitle").toString(), "settings_ethereum_api_key_set");

    // An empty field removes the setting.
    runTask(model.saveEthereumSettingTask(QStringLiteral("ethereum_node"), QString()));
    EXPECT_TRUE(node.isEmpty());
    EXPECT_EQ(ethereumRow(0).value("subtitle").toString(), "settings_ethereum_node_unset");
}

TEST(SettingsModel, ServicePagesFollowTheNetworkAndTheLocale)
{
    Network current = Network::MAIN_NET;
    QString locale;
    QStringList launched;
    SettingsServices services;
    services.network = [&] { return current; };
    services.walletWebHost = [](Network n) {
        return n == Network::MAIN_NET   ? QStringLiteral("https://main")
               : n == Network::TEST_NET ? QStringLiteral("https://test")
                                        : QStringLiteral("https://dev");
    };
    services.webPageLaunch = [&](const QString& url) { launched.append(url); };
    services.makerWebHost = QStringLiteral("https://maker");
    services.localeName = [&] { return locale; };
    SettingsModel model(services);

    for (Network n : {Network::MAIN_NET, Network::TEST_NET, Network::DEV_NET}) {
        current = n;
        model.tapRow(QStringLiteral("notices"));
        model.tapRow(QStringLiteral("qna"));
    }
    // Notices follow the current network at the moment of the tap, though the model was built
    // once. The qna page opens on the test host for all three networks.
    EXPECT_EQ(launched,
              (QStringList{"https://main/mypage/noticeslist.php", "https://test/mypage/faqlist.php",
                           "https://test/mypage/noticeslist.php", "https://test/mypage/faqlist.php",
                           "https://dev/mypage/noticeslist.php", "https://test/mypage/faqlist.php"}));
    // A network with a notices page of its own (the local network) opens that one.
    launched.clear();
    SettingsServices local = services;
    local.noticesPage = [] { return QStringLiteral("http://127.0.0.1:4242/notices"); };
    SettingsModel localModel(local);
    localModel.tapRow(QStringLiteral("notices"));
    EXPECT_EQ(launched, QStringList{"http://127.0.0.1:4242/notices"});

    // Only the part before the underscore picks the paper, in any letter case: "VI_vn" gives
    // VIETNAM. A language without a paper, an empty name and "_KR", whose language part is empty,
    // fall back to ENGLISH.
    const std::pair<const char*, const char*> papers[] = {
        {"ko_KR", "/whitepaper/KOREAN"},  {"ja_JP", "/whitepaper/JAPANESE"}, {"zh_TW", "/whitepaper/CHINESE"},
        {"VI_vn", "/whitepaper/VIETNAM"}, {"pt_BR", "/whitepaper/ENGLISH"},  {"", "/whitepaper/ENGLISH"},
        {"_KR", "/whitepaper/ENGLISH"}};
    QSignalSpy pdf(&model, &SettingsModel::pdfRequested);
    for (const auto& [name, path] : papers) {
        locale = QString::fromLatin1(name);
        model.tapRow(QStringLiteral("white_paper"));
        ASSERT_FALSE(pdf.isEmpty());
        // Taking the signal out empties the spy again, so the check above proves a new request in
        // each round.
        EXPECT_EQ(pdf.takeLast().at(0).toString(), QStringLiteral("https://maker") + QLatin1String(path))
            << name;
    }
}

TEST(SettingsModel, AlwaysOnTopGoesThroughTheWindowControl)
{
    bool window = true;
    bool failing = false;
    QList<QString> calls;
    SettingsServices services;
    services.getAlwaysOnTop = [&]() -> QCoro::Task<bool> {
        calls << QStringLiteral("get");
        co_return window;
    };
    services.setAlwaysOnTop = [&](bool value) -> QCoro::Task<bool> {
        calls << QStringLiteral("set");
        // Thrown inside the coroutine, the exception reaches the model when it awaits the task,
        // not at the call itself.
        if (failing)
            throw std::runtime_error("window manager gone");
        window = value;
        co_return window;
    };
    services.toggleAlwaysOnTop = [&]() -> QCoro::Task<bool> {
        calls << QStringLiteral("toggle");
        window = !window;
        co_return window;
    };
    SettingsModel model(services);
    // The window is already on top here, but the model has not asked it yet.
    EXPECT_FALSE(model.alwaysOnTop()) << "off until the window answers";
    model.start();
    waitUntil([&] { return model.alwaysOnTop(); });
    EXPECT_TRUE(model.alwaysOnTop());

    model.setSwitch(QStringLiteral("always_on_top"), false);
    waitUntil([&] { return !model.alwaysOnTop(); });
    EXPECT_FALSE(window);
    model.tapRow(QStringLiteral("always_on_top"));
    waitUntil([&] { return model.alwaysOnTop(); });
    EXPECT_TRUE(window);

    failing = true;
    model.setSwitch(QStringLiteral("always_on_top"), false);
    // Nothing is expected to change, so there is no condition to wait for; one pass of the event
    // loop lets pending work run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.alwaysOnTop()) << "a failed change leaves the switch as it was";
    // One entry per action: the model takes the new state from the answer to set or toggle and
    // does not ask with get again. The last "set" shows that the failing call was really made.
    EXPECT_EQ(calls, (QList<QString>{"get", "set", "toggle", "set"}));
}

TEST(SettingsModel, LockSwitchAsksForThePasscodeOnlyOnAChange)
{
    SettingsModel model(SettingsServices{});
    QSignalSpy asked(&model, &SettingsModel::passcodeRequested);
    model.setSwitch(QStringLiteral("lock"), false);
    EXPECT_TRUE(asked.isEmpty()) << "already off";
    model.setSwitch(QStringLiteral("lock"), true);
    // The switch does not turn the lock on by itself; it asks for a passcode to be set.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), QStringLiteral("set"));
}

} // namespace
