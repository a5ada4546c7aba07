/*
 * Takes the application through its numbered start-up steps and then replaces the splash with the
 * intro or the wallet. start() runs the sequence once, and when it ends decide() chooses between
 * showing notices and launching. A failure stops the sequence and records its step, after which
 * the user or a countdown can retry it, go on with stored data, or move a damaged database aside.
 * Coroutines share one State object and the steps object through shared pointers, so they can
 * finish after the splash is gone; a QPointer tells them whether there is still a splash to
 * notify.
 */
#include "screen/splash/splash_controller.h"

#include <stdexcept>

#include <QJsonDocument>

#include <QCoro/QCoroTimer>

#include "database/database.h"
#include "database/disk_space.h"
#include "database/local_store_db.h"
#include "database/services_db.h"
#include "network/app_preferences.h"
#include "screen/notification/notice_preferences.h"
#include "screen/screen_services.h"
#include "utils/ansi_color.h"
#include "utils/log_print.h"
#include "utils/platform.h"
#include "widget/first_frame/first_frame_gate.h"
#include "widget/localization/app_localization.h"

// Owned jointly by the controller and its running coroutines, so writing to it stays valid after
// the controller is destroyed. failedStep has a value only while a failure waits for a decision,
// and decide() does nothing during that time.
struct SplashController::State {
    bool caFlag = false;
    // In these lists no value means "not obtained yet", while an empty array is a valid answer.
    // initialized() and continueTask() depend on that difference.
    std::optional<QJsonArray> nodeList;
    std::optional<QJsonArray> coinList;
    std::optional<QJsonArray> popupList;
    bool running = false;
    bool popupShowing = false;
    bool launching = false;
    std::optional<int> failedStep;
    QString error;
    // The database file the failure came from, when it is damaged.
    QString damagedFile;
    // The user goes on past a damaged store: the launch does not read it.
    bool skipStoreCheck = false;
};

namespace {

// Behind the developer log switch: a normal start keeps the console quiet.
void printStep(int step)
{
    logPrint(AnsiColor::consoleWhite(SplashController::stepName(step)));
}

// A failure as the splash shows it: a full disk in the user's words, any other
// with its own text.
QString shownError(const std::exception& e)
{
    return disk_space::isDiskFull(e) ? AppLocalization::tr(disk_space::kNotEnoughDiskSpace)
                                     : QString::fromUtf8(e.what());
}

// The damaged database file behind a failure, or "".
QString damagedFileOf(const std::exception& e)
{
    // The pointer form of dynamic_cast gives null for other exception types instead of throwing,
    // so this can be called on any failure.
    const auto* damaged = dynamic_cast<const DamagedDatabaseException*>(&e);
    return damaged ? damaged->path() : QString();
}

// A list that was never obtained prints as "[]", the same as an empty one.
QString compactJson(const std::optional<QJsonArray>& list)
{
    return QString::fromUtf8(QJsonDocument(list.value_or(QJsonArray())).toJson(QJsonDocument::Compact));
}
} // namespace

// The default covers Launch, which lies outside the sequence and is started by launchWallet().
QString SplashController::stepName(int step)
{
    switch (step) {
    case CheckCa:
        return QStringLiteral("STEP_0_CHECK_CA");
    case PullNodes:
        return QStringLiteral("STEP_1_PULL_NODES");
    case UpdateCoins:
        return QStringLiteral("STEP_2_UPDATE_COINS");
    case CheckVersion:
        return QStringLiteral("STEP_3_CHECK_VERSION");
    case UpdateNotifications:
        return QStringLiteral("STEP_4_UPDATE_NOTIFICATIONS");
    case Complete:
        return QStringLiteral("STEP_5_COMPLETE");
    default:
        return QStringLiteral("LAUNCH");
    }
}

SplashController::SplashController(QObject* parent) : SplashController(nullptr, Options{}, parent) {}

SplashController::SplashController(std::shared_ptr<SplashSteps> steps, Options options, QObject* parent)
    : QObject(parent), m_steps(std::move(steps)), m_state(std::make_shared<State>()),
      m_options(std::move(options))
{
    // One tick per second, so m_secondsLeft counts real seconds. The timer stays idle until
    // onFailed() starts it.
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &SplashController::tick);
}

// Steps still under way run to their end; they no longer touch this splash.
SplashController::~SplashController() = default;

// Options and steps given to the constructor stay when the engine supplies none. Missing steps are
// refused here because the coroutines use the pointer without testing it.
void SplashController::classBegin()
{
    if (auto options = ScreenServices::make(this, &ScreenServices::splashOptions))
        m_options = std::move(*options);
    if (auto steps = ScreenServices::make(this, &ScreenServices::splashSteps))
        m_steps = std::move(*steps);
    if (!m_steps)
        throw std::logic_error("No start-up steps are installed.");
}

// Presence is what counts: two empty lists are enough to launch, which lets a start with nothing
// stored get through.
bool SplashController::initialized() const
{
    return m_state->caFlag && m_state->nodeList && m_state->coinList;
}
bool SplashController::running() const
{
    return m_state->running;
}
bool SplashController::failed() const
{
    return m_state->failedStep.has_value();
}
QString SplashController::failedStep() const
{
    return m_state->failedStep ? stepName(*m_state->failedStep) : QString();
}
// Steps without a wording of their own share the launch key, so a failure always has a text to
// show.
QString SplashController::failedStepKey() const
{
    if (!m_state->failedStep)
        return {};
    switch (*m_state->failedStep) {
    case PullNodes:
        return QStringLiteral("splash_step_nodes");
    case UpdateCoins:
        return QStringLiteral("splash_step_coins");
    case UpdateNotifications:
        return QStringLiteral("splash_step_notices");
    default:
        return QStringLiteral("splash_step_launch");
    }
}
QString SplashController::errorText() const
{
    return m_state->error;
}
bool SplashController::canContinue() const
{
    // A launch goes on past a damaged file only (without reading it).
    return failed() && (*m_state->failedStep != Launch || !m_state->damagedFile.isEmpty());
}
bool SplashController::launching() const
{
    return m_state->launching;
}
std::optional<QJsonArray> SplashController::nodeList() const
{
    return m_state->nodeList;
}
std::optional<QJsonArray> SplashController::coinList() const
{
    return m_state->coinList;
}

// A free coroutine holding its own references: the sequence outlives a splash
// that is closed before it ends.
QCoro::Task<> runSplashSteps(std::shared_ptr<SplashController::State> state,
                             std::shared_ptr<SplashSteps> steps, QPointer<SplashController> splash, int from)
{
    // The databases and the network come after the window's first frame.
    co_await FirstFrameGate::passed();
    // The earlier failure is wiped before the first step, because a leftover failedStep would make
    // decide() return without launching after a successful retry.
    state->running = true;
    state->failedStep.reset();
    state->error.clear();
    state->damagedFile.clear();
    if (splash)
        emit splash->changed();

    // Declared outside the try block so that the handler knows which step threw. If updateCoins()
    // throws, step is still UpdateCoins; retry() then resumes there and the node list already
    // fetched is kept.
    int step = from;
    try {
        for (; step <= SplashController::Complete; ++step) {
            switch (step) {
            case SplashController::CheckCa:
                printStep(step);
                state->caFlag = true;
                break;
            case SplashController::PullNodes:
                printStep(step);
                state->nodeList = co_await steps->pullNodes();
                break;
            case SplashController::UpdateCoins:
                printStep(step);
                state->coinList = co_await steps->updateCoins();
                break;
            case SplashController::CheckVersion:
                // The app-store version check exists on phones only.
                if (kIsPhone)
                    printStep(step);
                break;
            case SplashController::UpdateNotifications:
                printStep(step);
                state->popupList = co_await steps->updateNotifications();
                break;
            case SplashController::Complete:
                printStep(step);
                break;
            }
            // Sent after each step so that the splash can follow the progress; a closed splash is
            // skipped while the steps go on.
            if (splash)
                emit splash->changed();
        }
    } catch (const std::exception& e) {
        // State is written before onFailed(), since that method reads failedStep and damagedFile
        // to decide whether a countdown may start.
        state->running = false;
        state->failedStep = step;
        state->error = shownError(e);
        state->damagedFile = damagedFileOf(e);
        printLine(AnsiColor::consoleRed(SplashController::stepName(step) + QStringLiteral(" failed : ") +
                                        state->error));
        if (splash)
            splash->onFailed();
        co_return;
    }

    // With the splash closed the results stay in State and nothing is launched, as decide()
    // belongs to the controller.
    state->running = false;
    if (!splash)
        co_return;
    logPrint(QStringLiteral("isCaLive : ") +
             (state->caFlag ? QStringLiteral("true") : QStringLiteral("false")));
    logPrint(QStringLiteral("nodeList : ") + compactJson(state->nodeList));
    logPrint(QStringLiteral("coinServiceInfoList : ") + compactJson(state->coinList));
    emit splash->changed();
    splash->decide();
}

// Later calls do nothing, even after a failure; running again goes through retry().
void SplashController::start()
{
    if (m_started)
        return;
    m_started = true;
    runSplashSteps(m_state, m_steps, this, CheckCa);
}

// Any countdown is cancelled first, otherwise it could go on with stored data while the retry is
// under way. A failed launch repeats only the launch; any other step restarts the sequence from
// that step to the end.
void SplashController::retry()
{
    if (!failed())
        return;
    m_countdown.stop();
    m_secondsLeft = -1;
    // Copied out because failedStep is reset before the step is run again.
    const int step = *m_state->failedStep;
    if (step == Launch) {
        m_state->failedStep.reset();
        m_state->error.clear();
        emit changed();
        launchWallet();
        return;
    }
    runSplashSteps(m_state, m_steps, this, step);
}

QString SplashController::damagedFile() const
{
    return m_state->damagedFile;
}

// Tells whether the damaged file is the services database, so that the user can be told what
// moving it aside means.
bool SplashController::damagedFileHeldKeystores() const
{
    return !m_state->damagedFile.isEmpty() && ServicesDb::isServicesFile(m_state->damagedFile);
}

// Works only while a failure with a damaged file is pending.
void SplashController::moveDamagedFileAside()
{
    if (!failed() || m_state->damagedFile.isEmpty())
        return;
    try {
        const QString kept = moveDatabaseAside(m_state->damagedFile);
        printLine(QStringLiteral("damaged database moved aside : ") + kept);
        m_movedFiles.append(kept);
    } catch (const std::exception& e) {
        // failedStep and damagedFile stay set when the move fails, so the same choices remain open
        // and only the error text changes.
        m_state->error = QString::fromUtf8(e.what());
        emit changed();
        return;
    }
    m_state->damagedFile.clear();
    // The next statement on that database starts a new file: the failed step (and
    // everything after it) runs again with the other data as it is.
    retry();
}

// A negative autoContinueSeconds switches the countdown off. A failed launch gets none either:
// without a damaged file it cannot be passed, and with one the user must choose.
void SplashController::onFailed()
{
    // A damaged file waits for the user's choice.
    if (canContinue() && m_state->damagedFile.isEmpty() && m_options.autoContinueSeconds >= 0) {
        m_secondsLeft = m_options.autoContinueSeconds;
        // Zero seconds still goes through the event loop, so the failed coroutine can finish and
        // changed() is sent before the next attempt begins.
        if (m_secondsLeft == 0)
            QTimer::singleShot(0, this, &SplashController::continueWithStoredData);
        else
            m_countdown.start();
    }
    emit changed();
}

// Starting from 3, the ticks leave 2, 1 and 0, and the third one continues after three seconds.
// The value -1 means no countdown, and it never reaches the continuing branch.
void SplashController::tick()
{
    if (m_secondsLeft > 0)
        --m_secondsLeft;
    emit changed();
    if (m_secondsLeft == 0) {
        m_countdown.stop();
        continueWithStoredData();
    }
}

void SplashController::continueWithStoredData()
{
    if (!canContinue())
        return;
    if (*m_state->failedStep == Launch) {
        // Set before retry(), which leads to launchWallet(), where the flag skips checkStores().
        // It is not reset, so later launches of this splash skip the check as well.
        m_state->skipStoreCheck = true;
        retry();
        return;
    }
    continueTask();
}

// Skips the remaining steps and fills only the gaps. If updateCoins() failed, the node list just
// pulled is kept and only the coins come from the store; if the notifications failed, neither
// store is read.
QCoro::Task<> SplashController::continueTask()
{
    QPointer<SplashController> self(this);
    auto state = m_state;
    auto steps = m_steps;
    m_countdown.stop();
    m_secondsLeft = -1;
    state->failedStep.reset();
    state->error.clear();
    // Marks the splash as busy during the reads, so a decide() from elsewhere returns without
    // launching on half-filled lists.
    state->running = true;
    emit changed();

    // Whatever could not be updated is taken as it is stored; a store that cannot
    // be read counts as empty.
    if (!state->nodeList) {
        try {
            state->nodeList = co_await steps->storedNodes();
        } catch (const std::exception& e) {
            printLine(QStringLiteral("stored node list unreadable : ") + QString::fromUtf8(e.what()));
            // An empty array rather than no value, since initialized() would otherwise stay false
            // and the splash would never move on.
            state->nodeList = QJsonArray();
        }
    }
    if (!state->coinList) {
        try {
            state->coinList = co_await steps->storedCoins();
        } catch (const std::exception& e) {
            printLine(QStringLiteral("stored coin list unreadable : ") + QString::fromUtf8(e.what()));
            state->coinList = QJsonArray();
        }
    }
    // The sequence may not have run to its end, so the flag initialized() needs is set here.
    // Dropping the popup list means that this path goes to the launch without notices.
    state->caFlag = true;
    state->popupList.reset();
    state->running = false;
    if (!self)
        co_return;
    emit changed();
    decide();
}

// Runs after every change of the splash's state, as its layout would be rebuilt.
void SplashController::decide()
{
    State& s = *m_state;
    // Keeps a second launch from starting and leaves a pending failure to the user.
    if (s.launching || s.running || s.failedStep)
        return;
    if (s.popupList && !s.popupList->isEmpty()) {
        if (NoticePreferences::dismissedOn(m_options.today())) {
            // Notices dismissed for today are dropped and the launch follows directly. If they are
            // on screen already, nothing happens here, because showPopupList() calls decide()
            // again when they close.
            s.popupList.reset();
            launchWallet();
        } else if (!s.popupShowing) {
            showPopupList();
        }
        return;
    }
    if (initialized())
        launchWallet();
}

QCoro::Task<> SplashController::showPopupList()
{
    QPointer<SplashController> self(this);
    auto state = m_state;
    auto steps = m_steps;
    // Copied before the first wait, because the controller and its options may be gone by the time
    // the second delay is read.
    const Options options = m_options;
    state->popupShowing = true;
    co_await QCoro::sleepFor(options.popupDelay);
    co_await steps->showNoticePopups(state->popupList.value_or(QJsonArray()));
    co_await QCoro::sleepFor(options.afterPopupDelay);
    // Clearing the list is what lets the following decide() go on to the launch; with the list
    // still there it would show the same notices again.
    state->popupShowing = false;
    state->popupList.reset();
    if (!self)
        co_return;
    emit changed();
    decide();
}

// Checks the stores, picks the route and replaces the splash. Exceptions up to that point count as
// a failed launch that can be retried, while one from afterLaunch() is only printed, as the new
// screen is already open.
QCoro::Task<> SplashController::launchWallet()
{
    QPointer<SplashController> self(this);
    auto state = m_state;
    auto steps = m_steps;
    std::exception_ptr failure;
    if (state->launching)
        co_return;
    // Stays set after a successful launch, so a later decide() cannot open the wallet twice. Only
    // the failure branch at the end clears it.
    state->launching = true;
    emit changed();
    try {
        if (!state->skipStoreCheck)
            co_await steps->checkStores();
        const bool hasKeystore = co_await steps->hasKeystore();
        if (!self)
            co_return;
        QString route = QStringLiteral("/intro");
        if (hasKeystore) {
            // Awaited before the route is replaced, so the wallet screen does not open until
            // arming the lock has finished. If it throws, the splash stays and shows the failure.
            co_await steps->armAppLock();
            if (!self)
                co_return;
            route = QStringLiteral("/wallet_main");
        }
        steps->replaceSplash(route);
        emit launched(route);
        // A damaged link store was made anew at start: say so once.
        for (const QString& kept : LocalStoreDb::takeRecoveredFiles())
            steps->showToast(AppLocalization::tr(QStringLiteral("splash_link_store_recovered"))
                                 .replace(QStringLiteral("{file}"), kept));
        // So was a preferences file that could not be read; the settings that
        // matter are back to their defaults, which the user hears too.
        if (const auto kept = app_preferences::takeKeptAside())
            steps->showToast(AppLocalization::tr(QStringLiteral("splash_preferences_recovered"))
                                 .replace(QStringLiteral("{file}"), *kept) +
                             QLatin1Char('\n') +
                             AppLocalization::tr(QStringLiteral("splash_preferences_settings_reset")));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!failure) {
        try {
            co_await steps->afterLaunch();
        } catch (const std::exception& e) {
            printLine(QStringLiteral("after launch : ") + QString::fromUtf8(e.what()));
        }
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        // Without this reset a retry would return at once at the launching test. Recording Launch
        // as the failed step makes retry() repeat the launch alone and keeps the lists already
        // loaded.
        state->launching = false;
        state->failedStep = Launch;
        state->error = shownError(e);
        state->damagedFile = damagedFileOf(e);
        printLine(AnsiColor::consoleRed(QStringLiteral("LAUNCH failed : ") + state->error));
        if (self)
            onFailed();
    }
}
