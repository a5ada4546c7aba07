#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The touch-speed test: a measurement of fixed length starts with a tap on the
// tap area; while it runs every press is counted, and the screen shows the
// average taps per second, the rate over the last second, its maximum and the
// time left.
//
// The three rates are stored as ten times the taps-per-second value (the meter
// reads them as a percentage: 10 taps per second fill it); the screen divides
// them by 10.
//
// States: Idle (not tracking, no timer) -> a completed tap -> Running (tracking,
// timer) -> the first tick at or past the length -> Finished (tracking, no
// timer; presses do nothing). The refresh button or a long press goes back to
// Idle from Running or Finished.
class TouchSpeedTestState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(
        int durationMilliseconds READ durationMilliseconds WRITE setDurationMilliseconds NOTIFY changed)
    Q_PROPERTY(qint64 elapsedMilliseconds READ elapsedMilliseconds NOTIFY changed)
    Q_PROPERTY(int tapCount READ tapCount NOTIFY changed)
    Q_PROPERTY(double averageRate READ averageRate NOTIFY changed)
    Q_PROPERTY(double instantRate READ instantRate NOTIFY changed)
    Q_PROPERTY(double maxInstantRate READ maxInstantRate NOTIFY changed)
    Q_PROPERTY(double remainTime READ remainTime NOTIFY changed)
    Q_PROPERTY(bool tracking READ tracking NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)

public:
    // Wall-clock milliseconds (microseconds / 1000, rounded down).
    using Clock = std::function<qint64()>;
    static constexpr int kTickMs = 10;
    static constexpr int kDefaultDurationMs = 10000;

    explicit TouchSpeedTestState(QObject* parent = nullptr);
    TouchSpeedTestState(Clock clock, std::function<void()> startDeliverWatch, QObject* parent = nullptr);

    // A screen that QML makes takes its services from its engine's
    // ScreenServices (screen/screen_services.h).
    void classBegin() override;
    void componentComplete() override {}
    ~TouchSpeedTestState() override;

    int durationMilliseconds() const { return m_duration; }
    void setDurationMilliseconds(int ms);
    qint64 elapsedMilliseconds() const { return m_elapsed; }
    int tapCount() const { return m_tapCount; }
    const QList<qint64>& tapTimes() const { return m_tapTimes; }
    double averageRate() const { return m_averageRate; }
    double instantRate() const { return m_instantRate; }
    double maxInstantRate() const { return m_maxInstantRate; }
    bool tracking() const { return m_tracking; }
    bool running() const { return m_timer.has_value(); }
    // Seconds left, never below 0.
    double remainTime() const;

    // The screen was built: starts the deep-link delivery watch.
    Q_INVOKABLE void start();
    // A press on the tap area went down: counted while a measurement runs.
    Q_INVOKABLE void tapping();
    // A completed tap on the tap area: starts a measurement unless one runs or
    // has ended without a reset.
    Q_INVOKABLE void initTapTrack();
    // The refresh button or a long press: back to Idle.
    Q_INVOKABLE void resetTapTrack();
    // A long press on the tap area: resets while tracking.
    Q_INVOKABLE void longPress();
    // The screen closes: stops the timer.
    Q_INVOKABLE void dispose();

    // One timer tick (public for tests, which drive the clock themselves).
    void tick();
    // Recomputes the three rates from the counts (done at every change).
    void tapPerSecondRate();

signals:
    void changed();

private:
    void rebuild();
    void stopTimer();

    Clock m_clock;
    std::function<void()> m_startDeliverWatch;
    int m_duration = kDefaultDurationMs;
    std::optional<QTimer*> m_timer;
    std::optional<qint64> m_start;
    qint64 m_elapsed = 0;
    int m_tapCount = 0;
    QList<qint64> m_tapTimes;
    double m_averageRate = 0;
    double m_instantRate = 0;
    double m_maxInstantRate = 0;
    bool m_tracking = false;
};
