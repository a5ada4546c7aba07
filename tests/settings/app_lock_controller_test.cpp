#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "common/task_helpers.h"
#include "flows/app_lock/app_lock_controller.h"
#include "widget/file_drop/app_file_pick_context.h"
#include "widget/overlay/overlay_service.h"

namespace {

enum Event {
    Launch,
    Unlaunch,
    Pause,
    Unpause,
    Leave,
    Hide,
    Resume,
    SetPin,
    RemovePin,
    UnlockRight,
    UnlockWrong
};

struct Row {
    const char* name;
    std::vector<Event> events;
    bool locked;
};

class LockTable : public ::testing::TestWithParam<Row> {
protected:
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
    qint64 now = 0;
    std::shared_ptr<PinStore> pins = std::make_shared<PinStore>(
        [this]() -> QSettings& { return settings; }, [this] { return now; }, PinStore::Options{4, 8, 1});
    AppLockController lock{pins};

    void apply(Event event)
    {
        switch (event) {
        case Launch:
            return lock.setLaunchState(true);
        case Unlaunch:
            return lock.setLaunchState(false);
        case Pause:
            return lock.pause();
        case Unpause:
            return lock.unpause();
        case Leave:
            return lock.onApplicationStateChanged(Qt::ApplicationInactive);
        case Hide:
            return lock.onApplicationStateChanged(Qt::ApplicationHidden);
        case Resume:
            return lock.onApplicationStateChanged(Qt::ApplicationActive);
        case SetPin:
            ASSERT_TRUE(pins->setPin(QStringLiteral("112233")));
            return;
        case RemovePin:
            ASSERT_TRUE(pins->removePin());
            return;
        case UnlockRight:
            lock.unlock(QStringLiteral("112233"));
            return;
        case UnlockWrong:
            lock.unlock(QStringLiteral("999999"));
            return;
        }
    }
};

TEST_P(LockTable, EndsInTheExpectedState)
{
    for (Event event : GetParam().events)
        apply(event);
    EXPECT_EQ(lock.locked(), GetParam().locked);
}

const Row kRows[] = {
    {"NoPinNeverLocks", {Launch, Leave, Resume, Leave, Resume}, false},
    {"PinLocksAtLaunch", {SetPin, Launch}, true},
    {"NotLaunchedNeverLocks", {SetPin, Leave, Resume}, false},
    {"RightPinUnlocks", {SetPin, Launch, UnlockRight}, false},
    {"WrongPinKeepsTheLock", {SetPin, Launch, UnlockWrong}, true},
    {"LeavingAfterUnlockLocksOnReturn", {SetPin, Launch, UnlockRight, Leave, Resume}, true},
    {"HidingAlsoCounts", {SetPin, Launch, UnlockRight, Hide, Resume}, true},
    {"NoLockWithoutLeaving", {SetPin, Launch, UnlockRight, Resume, Launch}, false},
    {"PausedLaunchDoesNotLock", {SetPin, Pause, Launch}, false},
    {"LeavingWhilePausedDoesNotLock", {SetPin, Launch, UnlockRight, Pause, Leave, Resume, Unpause}, false},
    {"UnpauseShowsNothingByItself", {SetPin, Launch, UnlockRight, Pause, Leave, Unpause}, false},
    {"NestedPausesNeedBothUnpauses",
     {SetPin, Launch, UnlockRight, Pause, Pause, Unpause, Leave, Resume},
     false},
    {"ABalancedPauseLeavesTheLockWorking",
     {SetPin, Launch, UnlockRight, Pause, Unpause, Leave, Resume},
     true},
    {"ExtraUnpausesDoNotUnderflow",
     {SetPin, Launch, UnlockRight, Unpause, Unpause, Pause, Unpause, Leave, Resume},
     true},
    {"PinSetLaterLocksAtTheNextReturn", {Launch, SetPin, Leave, Resume}, true},
    {"PinSetLaterDoesNotLockByItself", {Launch, SetPin}, false},
    {"UnlaunchKeepsAShownLock", {SetPin, Launch, Unlaunch}, true},
    {"UnlaunchStopsLaterLocks", {SetPin, Launch, UnlockRight, Unlaunch, Leave, Resume}, false},
    {"RemovedPinNoLongerLocks", {SetPin, Launch, UnlockRight, RemovePin, Leave, Resume}, false},
};

INSTANTIATE_TEST_SUITE_P(AppLock, LockTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppLockPause, UnpausesWhenTheDialogFails)
{
    AppLockController lock;
    try {
        AppLockPause pause(lock);
        EXPECT_TRUE(lock.paused());
        throw std::runtime_error("the dialog failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(lock.paused());
}

TEST(AppLockController, TheEngineKeepsOneControllerThatTheWindowsPickerPauses)
{
    AppLockController& lock = AppLockController::instance();
    EXPECT_EQ(&lock, &AppLockController::instance());
    AppFilePickContext window(OverlayService::instance(), lock);
    runTask(window.pauseAppLock());
    EXPECT_TRUE(lock.paused());
    runTask(window.resumeAppLock());
    EXPECT_FALSE(lock.paused());
}

} // namespace
