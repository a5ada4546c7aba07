#include "screen/easteregg/touch_speed_test_state.h"

#include <QDateTime>

#include "screen/screen_services.h"

namespace {

qint64 systemClock()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// taps / (span / 1000), stored times 10; a quotient of exactly 0 counts as 1.
double rateTimesTen(double taps, double spanMs)
{
    double r = taps / (spanMs / 1000.0);
    if (r == 0)
        r = 1;
    return r / 10 * 100;
}

} // namespace

TouchSpeedTestState::TouchSpeedTestState(QObject* parent) : TouchSpeedTestState({}, {}, parent) {}

TouchSpeedTestState::TouchSpeedTestState(Clock clock, std::function<void()> startDeliverWatch,
                                         QObject* parent)
    : QObject(parent), m_clock(clock ? std::move(clock) : Clock(systemClock)),
      m_startDeliverWatch(std::move(startDeliverWatch))
{
}

void TouchSpeedTestState::classBegin()
{
    if (const ScreenServices* services = ScreenServices::forObject(this))
        m_startDeliverWatch = services->touchTestDeliverWatch;
}

TouchSpeedTestState::~TouchSpeedTestState()
{
    stopTimer();
}

void TouchSpeedTestState::setDurationMilliseconds(int ms)
{
    if (ms == m_duration)
        return;
    m_duration = ms;
    rebuild();
}

double TouchSpeedTestState::remainTime() const
{
    const double left = double(m_duration - m_elapsed) / 1000.0;
    return left < 0 ? 0 : left;
}

void TouchSpeedTestState::start()
{
    if (m_startDeliverWatch)
        m_startDeliverWatch();
    rebuild();
}

void TouchSpeedTestState::tapping()
{
    if (!m_timer)
        return;
    ++m_tapCount;
    m_tapTimes.append(m_elapsed);
    // The next tick shows it.
}

void TouchSpeedTestState::initTapTrack()
{
    if (m_timer || m_tracking)
        return;
    m_tracking = true;
    m_tapCount = 0;
    m_tapTimes.clear();
    m_averageRate = m_instantRate = m_maxInstantRate = 0;
    auto* timer = new QTimer(this);
    timer->setInterval(kTickMs);
    connect(timer, &QTimer::timeout, this, &TouchSpeedTestState::tick);
    m_timer = timer;
    timer->start();
    emit changed();
}

void TouchSpeedTestState::resetTapTrack()
{
    m_tapCount = 0;
    m_tapTimes.clear();
    m_averageRate = m_instantRate = m_maxInstantRate = 0;
    stopTimer();
    m_start.reset();
    m_elapsed = 0;
    m_tracking = false;
    rebuild();
}

void TouchSpeedTestState::longPress()
{
    if (m_tracking)
        resetTapTrack();
}

void TouchSpeedTestState::dispose()
{
    stopTimer();
    m_elapsed = 0;
}

void TouchSpeedTestState::tick()
{
    if (!m_start)
        m_start = m_clock();
    const qint64 now = m_clock();
    // The check uses the value of the previous tick: the last value stored is
    // the first at or past the length, and one more tick stops the timer.
    if (m_elapsed < m_duration)
        m_elapsed = now - *m_start;
    else
        stopTimer();
    rebuild();
}

void TouchSpeedTestState::tapPerSecondRate()
{
    m_averageRate = m_elapsed == 0 ? 0 : rateTimesTen(m_tapCount, double(m_elapsed));
    if (m_elapsed == 0) {
        m_instantRate = 0;
        return;
    }
    qsizetype n = 0;
    qint64 first = 0;
    qint64 last = 0;
    for (qint64 t : m_tapTimes) {
        if (t + 1000 < m_elapsed)
            continue;
        if (n == 0)
            first = t;
        last = t;
        ++n;
    }
    qint64 span = n > 1 ? last - first : 1000;
    // Taps that carry the same time have no measurable spread: they count over
    // a whole second, as a single tap does, instead of dividing by zero.
    if (span <= 0)
        span = 1000;
    m_instantRate = rateTimesTen(double(n), double(span));
    if (m_maxInstantRate < m_instantRate)
        m_maxInstantRate = m_instantRate;
}

void TouchSpeedTestState::rebuild()
{
    tapPerSecondRate();
    emit changed();
}

void TouchSpeedTestState::stopTimer()
{
    if (!m_timer)
        return;
    (*m_timer)->stop();
    (*m_timer)->deleteLater();
    m_timer.reset();
}
