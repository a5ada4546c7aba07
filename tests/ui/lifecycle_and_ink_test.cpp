#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include "app/main_material_app.h"
#include "common/task_helpers.h"
#include "widget/lifecycle_state.h"
#include "widget/overlay/overlay_service.h"
#include "widget/variable_ink_splash.h"

namespace {

struct LandscapeCase {
    const char* name;
    qreal width, height, applyingWidth;
    bool landscape;
};

class LandscapeRule : public ::testing::TestWithParam<LandscapeCase> {};

TEST_P(LandscapeRule, WidthAndRatioDecide)
{
    const LandscapeCase& c = GetParam();
    EXPECT_EQ(LifecycleState::needLandscapeLayout(c.width, c.height, c.applyingWidth), c.landscape);
}

constexpr qreal NaN = std::numeric_limits<qreal>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, LandscapeRule,
    ::testing::Values(LandscapeCase{"ExactlyThreeQuarters", 480, 640, 480, true},
                      LandscapeCase{"OnePixelTooTall", 480, 641, 480, false},
                      LandscapeCase{"TooNarrow", 479, 300, 480, false},
                      LandscapeCase{"RatioBelow", 1000, 1400, 480, false},
                      LandscapeCase{"WideWindow", 1280, 800, 480, true},
                      LandscapeCase{"CoinEditorNeeds664", 600, 600, 664, false},
                      LandscapeCase{"CoinEditorAt664", 664, 600, 664, true},
                      LandscapeCase{"NotANumber", NaN, 600, 480, false},
                      LandscapeCase{"ZeroByZero", 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A screen's base, as QML makes it.
std::unique_ptr<QObject> makeScreenBase(QQmlEngine& engine, const QByteArray& body)
{
    QQmlComponent component(&engine);
    component.setData("import Pexlo 1.0\nLifecycleState { " + body + " }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

TEST(LifecycleState, OpeningAndResumingReloadTheCoinList)
{
    int reloads = 0;
    LifecycleState::setCoinListReloader([&reloads]() -> QCoro::Task<> {
        ++reloads;
        co_return;
    });
    QQmlEngine engine;
    auto screen = makeScreenBase(engine, "screenType: \"Intro\"; viewWidth: 480; viewHeight: 640");
    ASSERT_TRUE(screen);
    // Desktop: opening reloads, right after the current event.
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reloads == 1; }));
    EXPECT_TRUE(screen->property("landscape").toBool());

    auto* base = qobject_cast<LifecycleState*>(screen.get());
    int resumed = 0;
    QObject::connect(base, &LifecycleState::resumed, [&] { ++resumed; });
    base->didChangeAppLifecycleState(QStringLiteral("inactive"));
    base->didChangeAppLifecycleState(QStringLiteral("resumed"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reloads == 2; }));
    EXPECT_EQ(resumed, 1);

    base->setViewHeight(641);
    EXPECT_FALSE(base->landscape());
    LifecycleState::setCoinListReloader({});
}

TEST(LifecycleState, AFailingReloadLeavesTheScreen)
{
    LifecycleState::setCoinListReloader([]() -> QCoro::Task<> {
        throw std::runtime_error("API not responding.");
        co_return;
    });
    QQmlEngine engine;
    auto screen = makeScreenBase(engine, "screenType: \"Settings\"");
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen);
    LifecycleState::setCoinListReloader({});
}

TEST(LifecycleState, ClosingDismissesTheLoadingOverlay)
{
    QQmlEngine engine;
    auto screen = makeScreenBase(engine, "screenType: \"WalletDetail\"");
    OverlayService& overlay = OverlayService::instance();
    overlay.showLoading(QStringLiteral("now_loading"));
    ASSERT_TRUE(overlay.isLoadingShowing());
    screen.reset();
    EXPECT_FALSE(overlay.isLoadingShowing());
}

TEST(VariableInkSplash, TargetRadius)
{
    EXPECT_EQ(VariableInkSplash::targetRadiusFor({100, 50}, {0, 0}, true), 112);
    EXPECT_EQ(VariableInkSplash::confirmedDurationMs(112), 112);
    EXPECT_EQ(VariableInkSplash::targetRadiusFor({100, 50}, {50, 25}, true), 56); // 55.9 rounded up
    EXPECT_EQ(VariableInkSplash::targetRadiusFor({100, 50}, {10, 10}, false), 35);
    EXPECT_EQ(VariableInkSplash::targetRadiusFor({100, 50}, {10, 10}, true, 12.5), 12.5);
    EXPECT_EQ(VariableInkSplash::confirmedDurationMs(0.6), 0);
}

TEST(VariableInkSplash, DurationIsProcessWideAndReadAtCreation)
{
    VariableInkSplash::resetSplashDuration();
    EXPECT_EQ(VariableInkSplash::splashDurationMs(), 1000);

    QQuickItem box;
    box.setSize({100, 50});
    auto* growing = new VariableInkSplash(&box);
    growing->setContainedInkWell(true);
    growing->setColor(QColor(0, 0, 0, 60));
    growing->start();
    EXPECT_EQ(growing->radiusDurationMs(), 1000);

    MainMaterialApp::instance().applyInkSplashFactories();
    EXPECT_EQ(VariableInkSplash::splashDurationMs(), 150);
    // The ripple already growing keeps its duration.
    EXPECT_EQ(growing->radiusDurationMs(), 1000);

    auto* fresh = new VariableInkSplash(&box);
    fresh->setPosition({0, 0});
    fresh->setContainedInkWell(true);
    fresh->start();
    EXPECT_EQ(fresh->radiusDurationMs(), 150);
    EXPECT_EQ(fresh->targetRadius(), 112);

    // A tap: growth at one pixel per millisecond, then the fade removes it.
    fresh->confirm();
    EXPECT_LE(fresh->radiusDurationMs(), 112);
    EXPECT_TRUE(fresh->fading());
    QPointer<VariableInkSplash> watched(fresh);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 2000));
    EXPECT_EQ(growing->targetRadius(), 112);
}

TEST(VariableInkSplash, TinyRadiusJumpsToFullSize)
{
    QQuickItem box;
    box.setSize({1, 1});
    VariableInkSplash splash(&box);
    splash.setRadius(0.5);
    splash.start();
    splash.confirm();
    EXPECT_EQ(splash.radiusDurationMs(), 0);
    EXPECT_DOUBLE_EQ(splash.progress(), 1.0);
}

} // namespace
