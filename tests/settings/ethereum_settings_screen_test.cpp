// The settings screen's Ethereum node: its row says when none is set, and its
// dialog keeps a refused value with the reason under the field, and closes on a
// kept one, whose row then shows the node by its host alone.
#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/quick_find.h"
#include "common/stuck_splash_steps.h"
#include "common/task_helpers.h"
#include "screen/screen_services.h"
#include "screen/settings/settings_model.h"
#include "widget/localization/app_localization.h"
#include "widget/navigator/app_navigator.h"

namespace {

using namespace quick_find;

// What a row shows under its title.
QStringList rowTexts(QQuickWindow* window, const QString& row)
{
    QStringList texts;
    // A row that is not there gives an empty list, which lets callers poll this while the page is
    // still being built.
    if (QQuickItem* item = find(window, row))
        for (QQuickItem* child : allItems(item))
            if (child->isVisible() && child->property("text").isValid())
                texts << child->property("text").toString();
    return texts;
}

// Presses a button or row as its tap does, wherever its page is in its move.
bool press(QQuickWindow* window, const QString& name)
{
    QQuickItem* item = find(window, name);
    // Emits the signal by name, so no position or settled animation is needed. False means that
    // the item is missing or has no such signal.
    return item && QMetaObject::invokeMethod(item, "clicked");
}

TEST(EthereumSettingsScreen, ARefusedNodeStaysWithItsReasonAKeptOneClosesTheDialog)
{
    // The expected texts are looked up in the current language, so it is fixed before the window
    // starts.
    AppLocalization::instance().setLocaleName(QStringLiteral("en"));
    const int deadline = int(defaultTaskDeadline().count());
    // Plays the stored setting. The services hold it by reference, so it is declared before the
    // engine and outlives the screens that use them.
    QString node;
    QQmlApplicationEngine engine;
    prepareStuckSplashWindow(engine);
    // Set before the application starts, so the settings screen is built with these services from
    // its first use.
    ScreenServices::of(engine).settings = [&] {
        SettingsServices services;
        services.appVersion = QStringLiteral("1.0.0");
        services.getAlwaysOnTop = []() -> QCoro::Task<bool> { co_return false; };
        services.ethereumNode = [&] { return node; };
        // An empty result means that the value was kept, and any other text is the reason for
        // refusing it. A refusal returns before the assignment, so the old node stays.
        services.saveEthereumNode = [&](QString value) -> QCoro::Task<QString> {
            if (value.contains(QLatin1String("bad")))
                co_return QStringLiteral("refused: ") + value;
            node = value;
            co_return QString();
        };
        return services;
    };
    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    window->resize(440, 780);
    window_objects::navigator().restart(QStringLiteral("/settings"));
    const QString row = QStringLiteral("settingsRow_ethereum_node");
    ASSERT_TRUE(waitFor(window, row, deadline));
    EXPECT_TRUE(
        rowTexts(window, row).contains(AppLocalization::tr(QStringLiteral("settings_ethereum_node_unset"))))
        << rowTexts(window, row).join(" | ").toStdString();

    ASSERT_TRUE(press(window, row));
    const QString field = QStringLiteral("ethereumSettingField");
    ASSERT_TRUE(waitFor(window, field, deadline));
    struct Case {
        const char* typed;
        const char* error; // none: kept
    };
    // The refused value goes first: it needs a node that is still empty, and it must leave the
    // dialog open for the second value to be typed into.
    const Case cases[] = {
        {"http://bad.example/v3/KEY", "refused: http://bad.example/v3/KEY"},
        {"https://node.example/v3/KEY", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        find(window, field)->setProperty("text", QString::fromLatin1(c.typed));
        ASSERT_TRUE(press(window, QStringLiteral("ethereumSettingSave")));
        if (c.error) {
            // The save runs as a task and the error item may not exist yet, so the item is looked
            // up again at each poll.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    QQuickItem* error = find(window, QStringLiteral("ethereumSettingError"));
                    return error && error->property("text").toString() == QLatin1String(c.error);
                },
                deadline));
            EXPECT_TRUE(node.isEmpty());
        } else {
            // The dialog closes after the save has finished, so once the field is gone the stored
            // value can be read.
            ASSERT_TRUE(waitGone(window, field, deadline));
            EXPECT_EQ(node, QLatin1String(c.typed));
        }
    }
    // The path /v3/KEY is replaced by an ellipsis, so the key in it does not appear on the
    // settings page.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rowTexts(window, row).contains(QStringLiteral("https://node.example/…")); }, deadline))
        << rowTexts(window, row).join(" | ").toStdString();
}

} // namespace
