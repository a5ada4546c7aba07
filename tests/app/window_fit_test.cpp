// The window fits the screen's available area: at start, and when it moves to a
// smaller screen; at 1366 × 768 and at scale 2 its content is still reachable.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_material_app.h"
#include "app/window_manager.h"
#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/quick_find.h"
#include "common/stuck_splash_steps.h"
#include "widget/navigator/app_navigator.h"

namespace {

using WindowManager::fitWindow;

// Checks fitWindow() as plain arithmetic, with no window. The size is cut to the area less the
// frame, and the minimum gives way just in the dimension that does not fit: 360 × 640 leaves 356 ×
// 608, so the minimum width drops from 400 to 356 while the height of 600 stays.
TEST(WindowFit, TheWindowAndItsMinimumStayInsideTheArea)
{
    const QSize minimum(400, 600);
    // Left, top, right, bottom: the frame takes 4 from an area's width and 32 from its height, so
    // 1366 × 728 leaves 1362 × 696 for the content.
    const QMargins frame(2, 30, 2, 2);
    struct Case {
        const char* name;
        QRect window;
        QRect available;
        QRect fitted;
        QSize minimum;
    };
    // A position changes no more than it must. In the off-screen case x stays 2500, as 2500 + 440
    // + 2 is still left of the area's end at 3286, while y goes from 700 to 30 because the cut
    // height fills the area.
    const Case cases[] = {
        {"fits already", {100, 100, 440, 780}, {0, 0, 1920, 1080}, {100, 100, 440, 780}, minimum},
        // 1366 × 768 with a panel of 40: the window is cut to the area's height.
        {"too tall", {0, 0, 440, 780}, {0, 0, 1366, 728}, {2, 30, 440, 696}, minimum},
        // Scale 2 on a 900-pixel screen: 450 logical pixels; the minimum gives way.
        {"minimum taller than the screen", {0, 0, 440, 780}, {0, 0, 720, 450}, {2, 30, 440, 418}, {400, 418}},
        // Moved onto a smaller screen to the right, partly off it.
        {"off the screen", {2500, 700, 440, 780}, {1920, 0, 1366, 768}, {2500, 30, 440, 736}, minimum},
        {"narrower than the minimum", {0, 0, 440, 780}, {0, 0, 360, 640}, {2, 30, 356, 608}, {356, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowManager::WindowFit fit = fitWindow(c.window, minimum, c.available, frame);
        EXPECT_EQ(fit.geometry, c.fitted);
        EXPECT_EQ(fit.minimumSize, c.minimum);
        EXPECT_TRUE(c.available.contains(fit.geometry.marginsAdded(frame)));
    }
}

// Runs in a program of its own, on offscreen screens given by the parent test.
TEST(WindowFitScreens, Child)
{
    // The variable is unset in an ordinary run, and the test skips. The parent sets it to the name
    // of its case, which also decides whether the move at the end is made.
    const QString scenario = qEnvironmentVariable("PEXLO_WINDOW_FIT_CHILD");
    if (scenario.isEmpty())
        GTEST_SKIP() << "run by WindowFit.OnOffscreenScreens";
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_FALSE(screens.isEmpty());

    WindowManager::ensureInitialized();
    prepareStuckSplashWindow(*WindowManager::qmlEngine());
    QQuickWindow* window = MainMaterialApp::loadWindow(*WindowManager::qmlEngine());
    ASSERT_TRUE(window);
    // attachWindow() comes before setMinimumSize() and show(), which are static and are given no
    // window themselves.
    WindowManager::attachWindow(window);
    WindowManager::setMinimumSize(QSize(400, 600));
    WindowManager::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(MainMaterialApp::loadContent(*window));
    // Fitted again once the frame is known.
    const auto fitted = [&] {
        // The screen is asked for at each poll, so the same check serves again after the window
        // has moved to the second screen.
        return window->screen()->availableGeometry().contains(window->frameGeometry());
    };
    EXPECT_TRUE(waitUntil(fitted));

    const auto inside = [&](QScreen* screen) {
        const QRect area = screen->availableGeometry();
        EXPECT_TRUE(area.contains(window->frameGeometry()))
            << "frame " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " on "
            << area.width() << "x" << area.height();
        EXPECT_LE(window->minimumHeight(), area.height());
        EXPECT_LE(window->minimumWidth(), area.width());
    };
    inside(window->screen());

    // The intro's two ways in are on the window, not below its edge.
    window_objects::navigator().restart(QStringLiteral("/intro"));
    QQuickItem* button = nullptr;
    // The predicate also stores the item, so `button` is set once the wait succeeds. Its position
    // is measured only after the window is at rest, since a page still moving would give a passing
    // value.
    ASSERT_TRUE(waitUntil([&] {
        return (button = quick_find::findItem(window->contentItem(), QStringLiteral("introNewCreate")));
    }));
    ASSERT_TRUE(quick_find::waitAtRest(window));
    // The button's lower left corner in scene coordinates, which start at the top of the window's
    // content and so compare directly with its height.
    const QPointF bottom = button->mapToScene(QPointF(0, button->height()));
    EXPECT_LE(bottom.y(), window->height());

    if (scenario == QLatin1String("move")) {
        ASSERT_EQ(screens.size(), 2);
        window->setScreen(screens.at(1));
        ASSERT_EQ(window->screen(), screens.at(1));
        EXPECT_TRUE(waitUntil(fitted));
        inside(screens.at(1));
    }
}

// One screen entry for the offscreen platform's configuration file. Screens share y = 0 and differ
// in x, so they stand side by side. The pixel ratio stays 1 because the scale comes from
// QT_SCALE_FACTOR.
QJsonObject screen(const char* name, int x, int width, int height)
{
    return QJsonObject{{"name", name},         {"x", x},           {"y", 0},
                       {"width", width},       {"height", height}, {"logicalDpi", 96},
                       {"logicalBaseDpi", 96}, {"dpr", 1}};
}

// Screens and scale are fixed when the GUI application starts, so each case launches this same
// test binary again, filtered to the child test.
TEST(WindowFit, OnOffscreenScreens)
{
    struct Case {
        const char* name;
        QJsonArray screens;
        const char* scale;
    };
    // At scale 2 the laptop has 683 × 384 logical pixels and the tall screen 800 × 450, both lower
    // than the minimum height of 600 the child asks for.
    const Case cases[] = {
        {"laptop", {screen("laptop", 0, 1366, 768)}, "1"},
        {"scale2", {screen("laptop", 0, 1366, 768)}, "2"},
        {"scale2tall", {screen("tall", 0, 1600, 900)}, "2"},
        {"move", {screen("large", 0, 1920, 1080), screen("laptop", 1920, 1366, 768)}, "1"},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString config = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".json"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"windowFrameMargins", true}, {"screens", c.screens}}).toJson());
        // Closed before the child starts, so that the whole configuration is on disk when it is
        // read.
        file.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           QStringLiteral("offscreen:configfile=") + config);
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.scale));
        environment.insert(QStringLiteral("PEXLO_WINDOW_FIT_CHILD"), QString::fromLatin1(c.name));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=WindowFitScreens.Child")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // A skipped test also exits with 0 but is not counted as passed, so this line proves that
        // the child ran its checks.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}

} // namespace
