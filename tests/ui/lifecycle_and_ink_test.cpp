/*
 * Checks widget classes and QML controls by building them from small QML snippets, resource files
 * or plain items, changing their state and reading properties back. The screen base takes its
 * reload coroutine and overlay from a factory set on the engine's WidgetServices, so the tests
 * install that factory before they create any QML. Deferred work runs when a test turns the event
 * loop through waitUntil or QTest::qWait. The window objects and the splash duration are shared by
 * the process, so a change made in one test can be seen by the next. Engines are declared before
 * the objects made with them and so are destroyed after them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include "app/composition_root.h"
#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "widget/lifecycle_state.h"
#include "widget/overlay/overlay_service.h"
#include "widget/variable_ink_splash.h"
#include "widget/widget_services.h"

namespace {

// One row of the layout rule: a window size, the smallest width at which landscape may apply, and
// the expected answer. The name becomes the test's suffix, so it must be unique and hold letters,
// digits or underscores.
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

// Compares false with every number, so a rule written as "at least" comparisons turns it down
// without a separate check.
constexpr qreal NaN = std::numeric_limits<qreal>::quiet_NaN();

// Both conditions must hold: width at least applyingWidth, and width / height at least 0.75. 480 /
// 640 is exactly 0.75 and passes, 480 / 641 is about 0.7488 and fails, and 1000 / 1400 is about
// 0.71 and fails although the width is ample. 479 by 300 has the ratio but misses the width by one
// pixel. Zero by zero meets its minimum width of 0 and still must not count as landscape.
INSTANTIATE_TEST_SUITE_P(Cases, LandscapeRule,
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
    // EXPECT records a failed build but does not stop the test, so the result can be null and
    // callers have to check it before use.
    QQmlComponent component(&engine);
    component.setData("import Pexlo 1.0\nLifecycleState { " + body + " }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

TEST(LifecycleState, OpeningAndResumingReloadTheCoinList)
{
    // The reload coroutine counts through a reference, so the counter is declared before the
    // engine and outlives both it and the screen.
    int reloads = 0;
    QQmlEngine engine;
    WidgetServices::of(engine).lifecycle = [&reloads] {
        // The body never suspends, so it runs to its end inside the call and does not touch its
        // captures after the lambda object is gone.
        return LifecycleState::Services{[&reloads]() -> QCoro::Task<> {
                                            ++reloads;
                                            co_return;
                                        },
                                        &window_objects::overlay()};
    };
    auto screen = makeScreenBase(engine, "screenType: \"Intro\"; viewWidth: 480; viewHeight: 640");
    ASSERT_TRUE(screen);
    // Desktop: opening reloads, right after the current event.
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(waitUntil([&] { return reloads == 1; }));
    EXPECT_TRUE(screen->property("landscape").toBool());

    auto* base = qobject_cast<LifecycleState*>(screen.get());
    int resumed = 0;
    QObject::connect(base, &LifecycleState::resumed, [&] { ++resumed; });
    // Leaving and coming back is one cycle: the pair of states has to add a single reload, from 1
    // to 2, and emit resumed once.
    base->didChangeAppLifecycleState(QStringLiteral("inactive"));
    base->didChangeAppLifecycleState(QStringLiteral("resumed"));
    EXPECT_TRUE(waitUntil([&] { return reloads == 2; }));
    EXPECT_EQ(resumed, 1);

    // One pixel more takes the ratio from 0.75 to about 0.7488, so landscape has to be worked out
    // again when the height changes.
    base->setViewHeight(641);
    EXPECT_FALSE(base->landscape());
}

// The recipient picker, the in-app browser and its web view stand on the screen
// base as the other screens do: opening one reloads the coin list.
TEST(LifecycleState, EveryScreenStandsOnTheBase)
{
    const struct {
        const char* file;
        const char* screenType;
    } screens[] = {
        {"qrc:/qml/screen/send/QRScanWithAddressBookView.qml", "QRScanWithAddressBookView"},
        {"qrc:/qml/screen/web/PlatformWebBrowser.qml", "PlatformWebBrowser"},
        {"qrc:/qml/widget/web/PlatformWebView.qml", "PlatformWebView"},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.file);
        int reloads = 0;
        // A new engine for each screen keeps the services and the counter of one pass out of the
        // next.
        QQmlEngine engine;
        composition_root::attachWindowObjects(engine);
        WidgetServices::of(engine).lifecycle = [&reloads] {
            return LifecycleState::Services{[&reloads]() -> QCoro::Task<> {
                                                ++reloads;
                                                co_return;
                                            },
                                            &window_objects::overlay()};
        };
        QQmlComponent component(&engine, QUrl(QString::fromLatin1(screen.file)));
        std::unique_ptr<QObject> object(component.create());
        ASSERT_TRUE(object) << component.errorString().toStdString();
        // findChildren searches the descendants and not the object itself, so the base has to sit
        // inside the screen's root. It may return several bases, hence the search by screenType
        // and the lower bound on reloads below.
        const QList<LifecycleState*> bases = object->findChildren<LifecycleState*>();
        EXPECT_TRUE(std::any_of(bases.begin(), bases.end(), [&](const LifecycleState* base) {
            return base->screenType() == QLatin1String(screen.screenType);
        }));
        EXPECT_TRUE(waitUntil([&] { return reloads >= 1; }));
    }
}

TEST(LifecycleState, AFailingReloadLeavesTheScreen)
{
    QQmlEngine engine;
    WidgetServices::of(engine).lifecycle = [] {
        return LifecycleState::Services{[]() -> QCoro::Task<> {
                                            throw std::runtime_error("API not responding.");
                                            // Never reached, but it makes the lambda a coroutine:
                                            // the exception is then kept in the returned task and
                                            // not thrown straight out of the call.
                                            co_return;
                                        },
                                        &window_objects::overlay()};
    };
    auto screen = makeScreenBase(engine, "screenType: \"Settings\"");
    // Gives the reload, which is put off until after the current event, its turn to run and fail.
    // An exception escaping into the event loop would end the run before the last check.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen);
}

TEST(LifecycleState, ClosingDismissesTheLoadingOverlay)
{
    OverlayService& overlay = window_objects::overlay();
    QQmlEngine engine;
    WidgetServices::of(engine).lifecycle = [&overlay] { return LifecycleState::Services{{}, &overlay}; };
    auto screen = makeScreenBase(engine, "screenType: \"WalletDetail\"");
    overlay.showLoading(QStringLiteral("now_loading"));
    // Without this the check after closing could pass with no overlay ever shown.
    ASSERT_TRUE(overlay.isLoadingShowing());
    // Destroying the screen is the closing. The overlay has to report itself dismissed at once,
    // while its fade-out is still to run.
    screen.reset();
    EXPECT_FALSE(overlay.isLoadingShowing());
    // The fade-out ends within the test, so nothing of it outlives the test.
    QTest::qWait(OverlayService::kFadeMs + 100);
}

TEST(VariableInkSplash, TargetRadius)
{
    // The distance to the farthest corner, rounded up: from (0, 0) it is sqrt(100² + 50²), about
    // 111.8, so 112.
    EXPECT_EQ(VariableInkSplash::targetRadiusFor({100, 50}, {0, 0}, true), 112);
    EXPECT_EQ(VariableInkSplash::confirmedDurationMs(112), 112);
    EXPECT_EQ(VariableInkSplash::targetRadiusFor({100, 50}, {50, 25}, true), 56); // 55.9 rounded up
    // Without containment the box does not set the radius: its farthest corner from (10, 10) is
    // about 98.5 away, yet the result is 35.
    EXPECT_EQ(VariableInkSplash::targetRadiusFor({100, 50}, {10, 10}, false), 35);
    // A radius given explicitly wins over the box and is not rounded.
    EXPECT_EQ(VariableInkSplash::targetRadiusFor({100, 50}, {10, 10}, true, 12.5), 12.5);
    // Fractions of a millisecond are dropped: 0.6 gives 0, not 1.
    EXPECT_EQ(VariableInkSplash::confirmedDurationMs(0.6), 0);
}

TEST(VariableInkSplash, DurationIsProcessWideAndReadAtCreation)
{
    // Starts from the default, so the result does not depend on a test that changed the duration
    // earlier in the process.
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
    // Confirming replaces the 150 ms of the unconfirmed growth: 112 pixels at one per millisecond
    // take at most 112 ms.
    EXPECT_LE(fresh->radiusDurationMs(), 112);
    EXPECT_TRUE(fresh->fading());
    // QPointer turns null when the splash is deleted. It is taken before the event loop turns
    // again, while the splash still exists.
    QPointer<VariableInkSplash> watched(fresh);
    EXPECT_TRUE(waitUntil([&] { return watched.isNull(); }));
    EXPECT_EQ(growing->targetRadius(), 112);
}

TEST(VariableInkSplash, TinyRadiusJumpsToFullSize)
{
    QQuickItem box;
    box.setSize({1, 1});
    // Declared after the box, so it is destroyed first. It can live on the stack because the test
    // does not turn the event loop after confirm(), and so no fade runs to the point of deleting
    // it.
    VariableInkSplash splash(&box);
    splash.setRadius(0.5);
    splash.start();
    splash.confirm();
    // A radius of 0.5 gives a duration of 0 ms. No animation step would then move the progress, so
    // confirm() has to set it to full size itself.
    EXPECT_EQ(splash.radiusDurationMs(), 0);
    EXPECT_DOUBLE_EQ(splash.progress(), 1.0);
}

} // namespace

namespace {

// IconLabelWidget as a screen builds it, with its parts found by position.
struct IconLabel {
    // Owns the control; item() only lends a pointer, which is null when the build failed.
    std::unique_ptr<QObject> object;
    QQuickItem* item() const { return qobject_cast<QQuickItem*>(object.get()); }
};

QList<QQuickItem*> visualTree(QQuickItem* root)
{
    // Lists each child before its own descendants and leaves out the root, so a search here cannot
    // match the control's own properties.
    QList<QQuickItem*> all;
    for (QQuickItem* child : root->childItems())
        all << child << visualTree(child);
    return all;
}

IconLabel makeIconLabel(QQmlEngine& engine, const QByteArray& fields)
{
    QQmlComponent component(&engine);
    // The caller's fields come last in the same object, so they may add properties but not set
    // label, spacing or image again, which QML rejects.
    component.setData("import QtQuick\nimport Pexlo 1.0\nimport \"qrc:/qml/widget\"\n"
                      "IconLabelWidget { label: \"Send\"; spacing: 6\n"
                      "  image: IconContent { icon: \"send\"; side: 18 }\n"
                      "  property var taps: []\n" +
                          fields + " }",
                      QUrl(QStringLiteral("qrc:/test/IconLabel.qml")));
    IconLabel control{std::unique_ptr<QObject>(component.create())};
    EXPECT_TRUE(control.object) << component.errorString().toStdString();
    return control;
}

TEST(IconLabelWidget, SelectionNeedsAGivenSelectedValue)
{
    QQmlEngine engine;
    struct Case {
        QByteArray fields;
        bool selected;
    } cases[] = {
        {"", false},                  // neither value nor selection
        {"value: \"wallet\"", false}, // no selection given
        {"value: \"wallet\"; selectedValue: \"wallet\"", true},
        {"value: \"wallet\"; selectedValue: \"settings\"", false},
        {"value: 2; selectedValue: 2", true},
    };
    // In the first case both sides are unset. A bare comparison would find them equal and select
    // the control, so a missing selection has to be ruled out first.
    for (const Case& c : cases) {
        IconLabel control = makeIconLabel(engine, c.fields);
        ASSERT_TRUE(control.object);
        EXPECT_EQ(control.object->property("selected").toBool(), c.selected) << c.fields.constData();
    }
}

TEST(IconLabelWidget, SelectedWithoutSelectedImageKeepsTheImageAndTakesTheSelectedStyle)
{
    QQmlEngine engine;
    IconLabel control =
        makeIconLabel(engine, "value: 1; selectedValue: 1\n"
                              "labelStyle: ({size: 12, weight: 400, color: \"#78909c\"})\n"
                              "selectedLabelStyle: ({size: 14, weight: 700, color: \"#503bbb\"})");
    ASSERT_TRUE(control.object);
    EXPECT_EQ(control.object->property("currentLabelStyle").toMap().value(QStringLiteral("size")).toInt(),
              14);
    QQuickItem* label = nullptr;
    QQuickItem* image = nullptr;
    for (QQuickItem* child : visualTree(control.item())) {
        // An item without a text property yields an empty string and does not match.
        if (child->property("text").toString() == QStringLiteral("Send"))
            label = child;
        if (child->property("content").value<QObject*>())
            image = child;
    }
    ASSERT_TRUE(label && image);
    // Compares the object pointers: the item has to show the very image given to the control, not
    // an equal copy.
    EXPECT_EQ(image->property("content").value<QObject*>(),
              control.object->property("image").value<QObject*>());
    EXPECT_EQ(label->property("color").value<QColor>(), QColor(0x50, 0x3b, 0xbb));
}

TEST(IconLabelWidget, LabelFirstPutsTheLabelLeftAndTapsNeedAnAction)
{
    QQmlEngine engine;
    IconLabel control = makeIconLabel(engine, "contentOrder: IconLabelWidget.ContentOrder.LABEL_FIRST");
    ASSERT_TRUE(control.object);
    QQuickItem* label = nullptr;
    QQuickItem* image = nullptr;
    for (QQuickItem* child : visualTree(control.item())) {
        if (child->property("text").toString() == QStringLiteral("Send"))
            label = child;
        if (child->property("content").value<QObject*>())
            image = child;
    }
    ASSERT_TRUE(label && image);
    // The two items may have different parents, so their positions are mapped into the control
    // before they are compared.
    EXPECT_LT(label->mapToItem(control.item(), QPointF()).x(),
              image->mapToItem(control.item(), QPointF()).x());
    // Without a tap action the ink well neither reacts nor ripples.
    QQuickItem* well = nullptr;
    for (QQuickItem* child : control.item()->childItems())
        if (child->property("tappable").isValid())
            well = child;
    ASSERT_TRUE(well);
    EXPECT_FALSE(well->property("tappable").toBool());
}

} // namespace

namespace {

TEST(FormattedTextField, RunsItsFormatterOnEveryEdit)
{
    QQmlEngine engine;
    composition_root::attachWindowObjects(engine);
    QQmlComponent component(&engine);
    // Ids are not visible from C++; the aliases on the root let the test reach each field as a
    // property.
    component.setData("import QtQuick\nimport Pexlo 1.0\nimport \"qrc:/qml/widget\"\nItem {\n"
                      "  property alias amount: amount\n  property alias address: address\n"
                      "  FormattedTextField { id: amount; formatter: AmountInputFormatter {} }\n"
                      "  FormattedTextField { id: address; formatter: FixedLengthInputFormatter { "
                      "currencyId: \"010000000002\" } }\n"
                      "}",
                      QUrl(QStringLiteral("qrc:/test/Fields.qml")));
    std::unique_ptr<QObject> form(component.create());
    ASSERT_TRUE(form) << component.errorString().toStdString();
    auto* amount = form->property("amount").value<QObject*>();
    auto* address = form->property("address").value<QObject*>();

    // Formatting happens within setProperty, so the text can be read back at once. The whole part
    // is grouped in threes from the point leftwards, and the fraction keeps its trailing zero.
    amount->setProperty("text", QStringLiteral("1234567.50"));
    EXPECT_EQ(amount->property("text").toString(), QStringLiteral("1,234,567.50"));
    address->setProperty("text", QStringLiteral("ab"));
    EXPECT_EQ(address->property("text").toString(), QStringLiteral("0xab"));
}

} // namespace
