/*
 * Replays app lock events against a real AppLockController and PinStore, then checks that pauses
 * end properly and that a passcode entry opens the same lock. The table tests feed a row's events
 * through one function and compare just the final locked state. PinStore reads its settings and
 * its clock through callbacks, so the tests keep the PIN in a temporary ini file and decide what
 * time it is. A lock needs a stored PIN, a launched state and no pause in force, and it comes at
 * launch or on the return after leaving.
 */
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "common/warning_log.h"
#include "flows/app_lock/app_lock_controller.h"
#include "widget/file_drop/app_file_pick_context.h"
#include "widget/overlay/overlay_service.h"
#include "widget/screen_lock/passcode_entry.h"
#include "widget/widget_services.h"

namespace {

// Leave sends the inactive state and Hide the hidden one, so a row can show that both count as
// having left the application.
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

// The name becomes part of the test's name, so it must be unique and use nothing but letters,
// digits and underscores. The locked flag describes the state after the last event; states in
// between are not checked.
struct Row {
    const char* name;
    std::vector<Event> events;
    bool locked;
};

class LockTable : public ::testing::TestWithParam<Row> {
protected:
    // Members are built in this order and depend on it: the settings need the directory's path,
    // the store's callbacks read settings and now, and the lock takes the store.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
    // The clock the store sees. No event moves it, so the table's results cannot depend on how
    // long a run takes.
    qint64 now = 0;
    std::shared_ptr<PinStore> pins = std::make_shared<PinStore>(
        [this]() -> QSettings& { return settings; }, [this] { return now; }, PinStore::Options{4, 8, 1});
    // Shares the store with the fixture, so SetPin and RemovePin change the PIN behind the
    // controller's back, and the controller must notice at its next launch or return.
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
            // ASSERT needs a function that returns void, and a failure here leaves apply alone:
            // the test is marked failed, but the loop still replays the remaining events.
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

// Read a row as a trace. In NestedPausesNeedBothUnpauses two pauses less one unpause leave one in
// force, so Leave and Resume do not lock. In ExtraUnpausesDoNotUnderflow the two early unpauses
// must count for nothing: the later Pause and Unpause then balance to zero and the return locks.
// Rows that end in an unlocked state after UnlockRight prove that nothing locked again.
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

// Names the cases after their rows, so a failure reads
// AppLock/LockTable.EndsInTheExpectedState/PinLocksAtLaunch and not a bare index.
INSTANTIATE_TEST_SUITE_P(AppLock, LockTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The guard lives inside the try block, so unwinding destroys it before the handler runs; that is
// what ends the pause. The controller here is given no PIN store, as pausing needs none.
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

// The controller is shared by the process, so the pause taken here has to be given back, or later
// tests that use it would never see it lock.
TEST(AppLockController, TheEngineKeepsOneControllerThatTheWindowsPickerPauses)
{
    AppLockController& lock = window_objects::appLock();
    EXPECT_EQ(&lock, &window_objects::appLock());
    AppFilePickContext window(window_objects::overlay(), lock);
    runTask(window.pauseAppLock());
    EXPECT_TRUE(lock.paused());
    runTask(window.resumeAppLock());
    EXPECT_FALSE(lock.paused());
}

// A passcode entry that QML makes checks against its engine's app lock; in an
// engine without one, no entry opens anything and the error says why.
TEST(PasscodeEntry, UnlocksTheAppLockOfItsEngine)
{
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
    auto pins = std::make_shared<PinStore>([&settings]() -> QSettings& { return settings; },
                                           [] { return qint64(0); }, PinStore::Options{4, 8, 1});
    ASSERT_TRUE(pins->setPin(QStringLiteral("112233")));

    // An empty errorKey means that no error may be shown. The last case types the right PIN, so
    // its failure can come from the absent app lock alone.
    struct Case {
        const char* name;
        bool appLock;
        QString entry;
        bool finished;
        QString errorKey;
    } cases[] = {
        {"right PIN", true, QStringLiteral("112233"), true, QString()},
        {"wrong PIN", true, QStringLiteral("000000"), false, QStringLiteral("settings_lock_wrong_pin")},
        {"no app lock", false, QStringLiteral("112233"), false, QStringLiteral("settings_lock_store_failed")},
    };
    for (const Case& c : cases) {
        // A new controller for each case starts without a launch and locks at once, because the
        // PIN is already stored. The store itself is shared, so the wrong attempt of the second
        // case is still on record in the third.
        AppLockController lock{pins};
        lock.setLaunchState(true);
        ASSERT_TRUE(lock.locked()) << c.name;
        QQmlEngine engine;
        // Set before the component is created, so the entry finds the lock, or its absence, from
        // the start. The lock is declared before the engine and so outlives what the engine made.
        WidgetServices::of(engine).appLock = c.appLock ? &lock : nullptr;
        WarningLog log;
        QQmlComponent component(&engine);
        component.setData("import Pexlo 1.0\nPasscodeEntry { mode: \"unlock\" }", QUrl());
        std::unique_ptr<QObject> made(component.create());
        auto* entry = qobject_cast<PasscodeEntry*>(made.get());
        // A QML error makes create() return null, which the cast passes on; the component's error
        // text then says what failed.
        ASSERT_TRUE(entry) << c.name << component.errorString().toStdString();
        QSignalSpy finished(entry, &PasscodeEntry::finished);
        // There is no confirm key: the sixth digit completes the PIN and the check runs within
        // that press, so the results can be read right after the loop.
        for (QChar digit : c.entry)
            entry->press(QString(digit));
        EXPECT_EQ(finished.size(), c.finished ? 1 : 0) << c.name;
        EXPECT_EQ(entry->errorKey(), c.errorKey) << c.name;
        EXPECT_EQ(lock.locked(), !c.finished) << c.name;
        EXPECT_EQ(log.messages.filter(QStringLiteral("holds no app lock")).size(), c.appLock ? 0 : 1)
            << c.name;
    }
}

} // namespace

namespace {

// The pad's countdown follows the PIN store's wait, not a count of ticks: while
// the store still waits, the keys stay off, however the timer drifts; once the
// store's wait is over, they take the PIN again.
TEST(PasscodeEntry, CountdownFollowsTheStoresWait)
{
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat};
    qint64 now = 1'000'000;
    auto pins = std::make_shared<PinStore>([&settings]() -> QSettings& { return settings; },
                                           [&now] { return now; }, PinStore::Options{4, 8, 1});
    ASSERT_TRUE(pins->setPin(QStringLiteral("112233")));
    AppLockController lock{pins};
    lock.setLaunchState(true);
    // Built directly on the lock and the store, without QML, so the test can move the clock that
    // both of them go by.
    PasscodeEntry entry{&lock, pins};
    entry.setMode(QStringLiteral("unlock"));
    // Uses up the attempts that cost nothing, six digits at a time, so that the store begins to
    // impose a wait.
    for (int i = 0; i < PinStore::kFreeAttempts; ++i)
        for (QChar digit : QStringLiteral("000000"))
            entry.press(QString(digit));
    const int waiting = entry.waitSeconds();
    ASSERT_GT(waiting, 1);

    // A tick while the store's clock stands still: the count does not drop.
    QSignalSpy changed(&entry, &PasscodeEntry::changed);
    // The spy is created after the presses, so the signal it waits for comes from the timer and
    // not from a key.
    ASSERT_TRUE(changed.wait(int(defaultTaskDeadline().count())));
    EXPECT_EQ(entry.waitSeconds(), waiting);

    // The store's wait is over: the next tick frees the keys, and the PIN opens.
    now += pins->remainingWaitMs();
    // The clock now stands exactly at the end of the wait, but the entry learns of it at its next
    // tick, so the test has to let the event loop run.
    ASSERT_TRUE(waitUntil([&] { return entry.waitSeconds() == 0; }));
    QSignalSpy finished(&entry, &PasscodeEntry::finished);
    for (QChar digit : QStringLiteral("112233"))
        entry.press(QString(digit));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(lock.locked());
}

} // namespace
