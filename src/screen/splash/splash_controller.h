#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QDate>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "screen/splash/splash_steps.h"

// The splash's timings: the pauses around the day's notice popups, the countdown
// after a failed step and the day that decides whether the popups were dismissed.
struct SplashOptions {
    std::chrono::milliseconds popupDelay{250};
    std::chrono::milliseconds afterPopupDelay{500};
    // After a failed step: seconds before going on with stored data; a
    // negative value waits for the user.
    int autoContinueSeconds = 8;
    std::function<QDate()> today = [] { return QDate::currentDate(); };
};

// The splash's logic (Splash.qml shows it). It runs the numbered start-up steps,
// printing each, then shows the day's notice popups unless they were dismissed
// for today, and replaces the splash with "/intro" when no keystore exists or,
// after arming the app lock, with "/wallet_main".
//
// A failed step does not leave the user on the splash: the failure is shown with
// a retry, and after a short countdown (or at once, on request) the splash goes
// on with the data already stored.
class SplashController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool initialized READ initialized NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString failedStep READ failedStep NOTIFY changed)
    Q_PROPERTY(QString failedStepKey READ failedStepKey NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(int secondsUntilContinue READ secondsUntilContinue NOTIFY changed)
    Q_PROPERTY(bool launching READ launching NOTIFY changed)
    // After a failure that came from a damaged database file: that file, and
    // whether it held the keystores.
    Q_PROPERTY(QString damagedFile READ damagedFile NOTIFY changed)
    Q_PROPERTY(bool damagedFileHeldKeystores READ damagedFileHeldKeystores NOTIFY changed)

public:
    enum Step { CheckCa = 0, PullNodes, UpdateCoins, CheckVersion, UpdateNotifications, Complete, Launch };

    using Options = SplashOptions;
    using StepsFactory = std::function<std::shared_ptr<SplashSteps>()>;

    // "STEP_0_CHECK_CA" … "STEP_5_COMPLETE"; "LAUNCH" for the launch.
    static QString stepName(int step);

    explicit SplashController(QObject* parent = nullptr);
    SplashController(std::shared_ptr<SplashSteps> steps, Options options, QObject* parent = nullptr);
    ~SplashController() override;

    // A splash that QML makes takes its steps (and its timings, when the engine
    // has some) from its engine's ScreenServices (screen/screen_services.h).
    void classBegin() override;
    void componentComplete() override {}

    // Starts the step sequence (once).
    Q_INVOKABLE void start();
    // Runs the failed step again, and what follows it.
    Q_INVOKABLE void retry();
    // Goes on with the stored nodes and coins, without notices.
    Q_INVOKABLE void continueWithStoredData();
    // Renames the damaged file ("<file>.damaged-<time>", never deleted) and runs
    // the failed step again on a new, empty file.
    Q_INVOKABLE void moveDamagedFileAside();

    bool initialized() const;
    bool running() const;
    bool failed() const;
    QString failedStep() const;
    QString failedStepKey() const;
    QString errorText() const;
    bool canContinue() const;
    int secondsUntilContinue() const { return m_secondsLeft; }
    bool launching() const;
    QString damagedFile() const;
    bool damagedFileHeldKeystores() const;
    // The names the damaged files were moved to, in order.
    const QStringList& movedFiles() const { return m_movedFiles; }
    std::optional<QJsonArray> nodeList() const;
    std::optional<QJsonArray> coinList() const;

signals:
    void changed();
    // The splash has replaced itself with this route.
    void launched(const QString& route);

public:
    struct State;

private:
    void decide();
    void onFailed();
    void tick();
    QCoro::Task<> showPopupList();
    QCoro::Task<> launchWallet();
    QCoro::Task<> continueTask();
    friend QCoro::Task<> runSplashSteps(std::shared_ptr<State>, std::shared_ptr<SplashSteps>,
                                        QPointer<SplashController>, int);

    std::shared_ptr<SplashSteps> m_steps;
    std::shared_ptr<State> m_state;
    Options m_options;
    bool m_started = false;
    QTimer m_countdown;
    int m_secondsLeft = -1;
    QStringList m_movedFiles;
};
