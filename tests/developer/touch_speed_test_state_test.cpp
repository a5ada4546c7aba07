#include <gtest/gtest.h>

#include <cmath>

#include "screen/easteregg/touch_speed_test_state.h"

namespace {

// A measurement driven by hand: the clock is a number the test moves, and each
// tick is called directly.
struct Measurement {
    qint64 now = 1'000'000;
    TouchSpeedTestState state{[this] { return now; }, {}};

    // Starts a measurement and runs its first tick at `now` (elapsed 0).
    void begin()
    {
        state.initTapTrack();
        state.tick();
    }
    // Moves the clock to `elapsed` ms after the first tick and ticks.
    void at(qint64 elapsed)
    {
        now = 1'000'000 + elapsed;
        state.tick();
    }
    // A press at `elapsed` (recorded with the elapsed time of that tick).
    void pressAt(qint64 elapsed)
    {
        at(elapsed);
        state.tapping();
    }
};

TEST(TouchSpeedTest, StartsIdleWithTenSecondsLeft)
{
    Measurement m;
    EXPECT_FALSE(m.state.tracking());
    EXPECT_FALSE(m.state.running());
    EXPECT_EQ(m.state.averageRate(), 0);
    EXPECT_EQ(m.state.instantRate(), 0);
    EXPECT_EQ(m.state.maxInstantRate(), 0);
    EXPECT_DOUBLE_EQ(m.state.remainTime(), 10.0);
    m.state.tapping();
    EXPECT_EQ(m.state.tapCount(), 0) << "a press before the start is not counted";
    m.state.longPress();
    EXPECT_FALSE(m.state.tracking()) << "a long press in Idle does nothing";
}

TEST(TouchSpeedTest, RatesTimesTen)
{
    struct Case {
        const char* name;
        QList<qint64> presses; // elapsed ms of each press
        qint64 seenAt;         // elapsed ms of the tick that shows the rates
        double average;
        double instant;
    };
    const Case cases[] = {
        // No press yet: r == 0 counts as 1 for both rates.
        {"start only", {}, 500, 10, 10},
        {"one press", {300}, 500, 20, 10},
        // Two presses 250 ms apart: 2 / 0.25 = 8 taps per second.
        {"two presses 250 ms apart", {250, 500}, 600, 2 / 0.6 * 10, 80},
        {"three presses seen at 900 ms", {100, 400, 700}, 900, 3 / 0.9 * 10, 50},
        // A press exactly 1000 ms old still belongs to the window.
        {"press 1000 ms old", {1000, 1500}, 2000, 2 / 2.0 * 10, 2 / 0.5 * 10},
        {"press 1001 ms old", {999, 1500}, 2000, 2 / 2.0 * 10, 10},
        // Presses within one millisecond: no division by zero.
        {"span of zero", {400, 400, 400}, 400, 3 / 0.4 * 10, 30},
    };
    for (const Case& c : cases) {
        Measurement m;
        m.begin();
        for (qint64 t : c.presses)
            m.pressAt(t);
        m.at(c.seenAt);
        EXPECT_NEAR(m.state.averageRate(), c.average, 1e-9) << c.name;
        EXPECT_NEAR(m.state.instantRate(), c.instant, 1e-9) << c.name;
        EXPECT_TRUE(std::isfinite(m.state.maxInstantRate())) << c.name;
    }
}

TEST(TouchSpeedTest, EndsAtTheLengthAndKeepsItsValuesUntilAReset)
{
    Measurement m;
    m.begin();
    EXPECT_TRUE(m.state.running());
    m.state.initTapTrack();
    for (int i = 0; i < 25; ++i)
        m.pressAt(200 + i * 300);
    m.at(10'003); // the first value at or past the length is stored
    EXPECT_TRUE(m.state.running()) << "one more tick stops the timer";
    m.at(10'013);
    EXPECT_FALSE(m.state.running());
    EXPECT_TRUE(m.state.tracking());
    EXPECT_EQ(m.state.elapsedMilliseconds(), 10'003);
    EXPECT_NEAR(m.state.averageRate() / 10, 25 / 10.003, 1e-9);
    EXPECT_EQ(m.state.remainTime(), 0) << "never negative";

    // Finished: presses neither count nor start a new measurement.
    m.state.tapping();
    m.state.initTapTrack();
    EXPECT_EQ(m.state.tapCount(), 25);
    EXPECT_FALSE(m.state.running());

    m.state.longPress();
    EXPECT_FALSE(m.state.tracking());
    EXPECT_EQ(m.state.tapCount(), 0);
    EXPECT_EQ(m.state.maxInstantRate(), 0);
    EXPECT_DOUBLE_EQ(m.state.remainTime(), 10.0);
}

TEST(TouchSpeedTest, TheMaximumNeverGoesDownDuringAMeasurement)
{
    Measurement m;
    m.begin();
    m.pressAt(100);
    m.pressAt(200); // 2 / 0.1 = 20 taps per second
    m.at(250);
    const double peak = m.state.maxInstantRate();
    EXPECT_NEAR(peak, 200, 1e-9);
    m.at(3000); // the window is empty again
    EXPECT_NEAR(m.state.instantRate(), 10, 1e-9);
    EXPECT_EQ(m.state.maxInstantRate(), peak);
    m.state.resetTapTrack();
    EXPECT_EQ(m.state.maxInstantRate(), 0);
}

TEST(TouchSpeedTest, AverageAboveTenTapsPerSecondAndDispose)
{
    Measurement m;
    m.begin();
    for (int i = 1; i <= 30; ++i)
        m.pressAt(i * 30);
    m.at(1000);
    EXPECT_GT(m.state.averageRate(), 100) << "the meter is full, the number goes on";
    m.state.dispose();
    EXPECT_FALSE(m.state.running());
    EXPECT_EQ(m.state.elapsedMilliseconds(), 0);
}

} // namespace
