// A data file found damaged after the start: the user is told which file it is
// and chooses; moving it aside keeps it (renamed) and starts again, continuing
// goes on without it.
#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include <QCoro/QCoroTimer>

#include "app/damaged_files.h"
#include "app/main_material_app.h"
#include "app/window_objects.h"
#include "common/quick_find.h"
#include "common/stuck_splash_steps.h"
#include "common/task_helpers.h"
#include "widget/damaged_file/damaged_file_prompt.h"
#include "widget/navigator/app_navigator.h"

namespace {

using Choice = DamagedFilePrompt::Choice;

// Filled by the lambdas of `actions`, which hold it by reference, so it must be declared before
// the prompt and outlive it.
struct Recorded {
    QStringList asked;
    QStringList moved;
    int restarts = 0;
    QStringList errors;
};

// Builds the prompt's outside world from fakes. `route`, `answer` and `moveFails` are captured by
// value because the lambdas live on after this function returns; only `r` is shared with the test.
DamagedFilePrompt::Actions actions(Recorded& r, QString route, Choice answer, bool moveFails)
{
    return {
        .currentRoute = [route] { return route; },
        .ask = [&r, answer](QString file, bool keystores) -> QCoro::Task<Choice> {
            // Recorded before the wait, so a question counts as soon as it is put, not when it is
            // answered. After the wait `answer` is read from the lambda object, which therefore
            // has to live until the coroutine ends.
            r.asked << file + (keystores ? " (keystores)" : "");
            // Keeps the question open for a while. Answered at once, the first report would be
            // over before the second is made, and the test for one question at a time would see
            // the file asked about twice.
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            co_return answer;
        },
        .moveAside =
            [&r, moveFails](QString file) {
                // Thrown before the file is recorded, so a failed move leaves `moved` empty; the
                // prompt has to turn the exception into one error text and not restart.
                if (moveFails)
                    throw std::runtime_error("The damaged file could not be moved aside");
                r.moved << file;
                return file + ".damaged-20250101-000000";
            },
        .restart = [&r]() -> QCoro::Task<> {
            ++r.restarts;
            co_return;
        },
        .showError = [&r](QString text) { r.errors << text; },
        .holdsKeystores = [](QString file) { return file.endsWith("_sdb.db"); },
    };
}

TEST(DamagedFilePrompt, TheUserChoosesAndTheFileIsKept)
{
    const QString file = "/data/Network.MAIN_NET_pdb.db";
    const struct {
        const char* name;
        QString route;
        Choice answer;
        bool moveFails;
        // How often each action is expected to run. A successful move gives 1, 1, 1, 0; a failed
        // one gives 1, 0, 0, 1, with no restart.
        int asked, moved, restarts, errors;
    } cases[] = {
        {"move aside", "/wallet_main", Choice::MoveAside, false, 1, 1, 1, 0},
        {"continue without it", "/wallet_main", Choice::Continue, false, 1, 0, 0, 0},
        {"cannot be moved", "/settings", Choice::MoveAside, true, 1, 0, 0, 1},
        {"on the splash, which names it itself", "/", Choice::MoveAside, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record and prompt for each case, so neither counts nor remembered files carry
        // over.
        Recorded r;
        DamagedFilePrompt prompt(actions(r, c.route, c.answer, c.moveFails));
        runTask(prompt.report(file));
        EXPECT_EQ(r.asked.size(), c.asked);
        EXPECT_EQ(r.moved.size(), c.moved);
        EXPECT_EQ(r.restarts, c.restarts);
        EXPECT_EQ(r.errors.size(), c.errors);
    }
}

TEST(DamagedFilePrompt, OneQuestionPerFileAtATime)
{
    Recorded r;
    DamagedFilePrompt prompt(actions(r, "/wallet_main", Choice::Continue, false));
    // All three reports are started before the first is waited for, so they overlap. The second
    // names the same file and must add no question, while the third names another file and gets
    // its own.
    auto first = prompt.report("/data/Network.MAIN_NET_sdb.db");
    auto again = prompt.report("/data/Network.MAIN_NET_sdb.db");
    auto other = prompt.report("/data/Network.MAIN_NET_pdb.db");
    runTask(std::move(first));
    runTask(std::move(again));
    runTask(std::move(other));
    // The suffix comes from `ask` and shows that the result of `holdsKeystores` reached the
    // question: only the name ending in _sdb.db has it.
    EXPECT_EQ(r.asked,
              (QStringList{"/data/Network.MAIN_NET_sdb.db (keystores)", "/data/Network.MAIN_NET_pdb.db"}));
    // Asked again once the first answer came.
    runTask(prompt.report("/data/Network.MAIN_NET_sdb.db"));
    // Two questions from the overlapping reports plus this one: a file is held back only while its
    // question is open.
    EXPECT_EQ(r.asked.size(), 3);
}

// The question in the window: the file named, each choice by its button.
TEST(DamagedFileDialog, NamesTheFileAndAnswersByItsButtons)
{
    QQmlApplicationEngine engine;
    prepareStuckSplashWindow(engine);
    ASSERT_TRUE(MainMaterialApp::start(engine));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    window->resize(440, 780);
    window_objects::navigator().restart(QStringLiteral("/intro"));
    ASSERT_TRUE(quick_find::waitAtRest(window));

    for (const auto& [button, expected] :
         {std::pair{QStringLiteral("damagedFileMoveAside"), Choice::MoveAside},
          std::pair{QStringLiteral("damagedFileContinue"), Choice::Continue}}) {
        SCOPED_TRACE(button.toStdString());
        // The task is kept, not awaited, because its answer comes only from the click below;
        // waiting here would never end.
        auto answer =
            askAboutDamagedFile(QStringLiteral("/home/me/.local/share/Pexlo/Network.MAIN_NET_pdb.db"), false);
        ASSERT_TRUE(quick_find::waitFor(window, QStringLiteral("damagedFileText")));
        ASSERT_TRUE(quick_find::waitAtRest(window));
        // Only the file name has to appear, so the wording around it and the directory may change.
        EXPECT_TRUE(quick_find::find(window, QStringLiteral("damagedFileText"))
                        ->property("text")
                        .toString()
                        .contains(QStringLiteral("Network.MAIN_NET_pdb.db")));
        // One set of pictures is enough, since both passes open the dialog with the same
        // arguments.
        if (expected == Choice::MoveAside)
            quick_find::shootBothThemes(window, QStringLiteral("damaged_file_dialog"));
        ASSERT_TRUE(quick_find::click(window, button));
        EXPECT_EQ(runTask(std::move(answer)), expected);
        // Without this wait the next pass could find the text of the closing dialog and click a
        // button that is going away.
        ASSERT_TRUE(quick_find::waitGone(window, QStringLiteral("damagedFileText")));
    }
}

} // namespace
