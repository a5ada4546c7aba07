/*
 * Runs a PIN store against a preferences file in a temporary folder and a clock that moves only
 * when a test changes it. The tests enter PINs through setPin and check, then compare the returned
 * outcome and wait with the raw text kept under the PIN key. Reading that raw text shows what
 * reaches the disk, and reopening the file stands for a restart. The backoff tests depend on their
 * order of calls, because each failure builds on the count left by the one before.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include "flows/app_lock/pin_store.h"

namespace {

// A preferences file of its own and a clock the test moves.
struct PinFixture : ::testing::Test {
    QTemporaryDir dir;
    // Must stay below dir: the initializer calls open(), which needs the folder's path.
    // Destruction runs in reverse, so the settings are written out before the folder is deleted.
    std::unique_ptr<QSettings> settings = open();
    qint64 now = 1'000'000;

    std::unique_ptr<QSettings> open() const
    {
        return std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
    }
    PinStore store()
    {
        // Both callbacks go through the fixture, so a store already built sees a replaced settings
        // object or a moved clock at once. The store must not outlive the fixture.
        return PinStore([this]() -> QSettings& { return *settings; }, [this] { return now; },
                        PinStore::Options{4, 8, 1});
    }
    QString stored() const { return settings->value(PinStore::kPinKey).toString(); }
};

TEST_F(PinFixture, StoresOnlyTheProtectedFormWithAFreshSalt)
{
    PinStore pins = store();
    EXPECT_FALSE(pins.hasPin());
    ASSERT_TRUE(pins.setPin(QStringLiteral("123456")));
    const QString first = stored();
    EXPECT_FALSE(first.contains(QStringLiteral("123456")));
    EXPECT_FALSE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(first).hasMatch());
    EXPECT_TRUE(first.startsWith(QStringLiteral("scrypt$")));
    ASSERT_TRUE(pins.setPin(QStringLiteral("123456")));
    EXPECT_NE(stored(), first) << "each write uses a new salt";
    EXPECT_TRUE(PinStore::matches(QStringLiteral("123456"), stored()));
    EXPECT_FALSE(PinStore::matches(QStringLiteral("123457"), stored()));
}

TEST_F(PinFixture, RefusesEntriesThatAreNotSixDigits)
{
    PinStore pins = store();
    // The fullwidth digits are six characters that Unicode also counts as digits, and " 12345" is
    // six characters long, so neither a length check nor a general digit test is enough.
    for (const char* bad : {"", "12345", "1234567", "12345a", "１２３４５６", " 12345"})
        EXPECT_FALSE(pins.setPin(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(pins.hasPin());
}

TEST_F(PinFixture, APlainPinOpensOnceAndIsRewrittenProtected)
{
    settings->setValue(PinStore::kPinKey, QStringLiteral("654321"));
    PinStore pins = store();
    EXPECT_EQ(pins.check(QStringLiteral("111111")).outcome, PinStore::Outcome::Mismatch);
    // A wrong entry must leave the plain PIN untouched; only a match rewrites it.
    EXPECT_EQ(stored(), QStringLiteral("654321"));
    EXPECT_EQ(pins.check(QStringLiteral("654321")).outcome, PinStore::Outcome::Match);
    EXPECT_TRUE(stored().startsWith(QStringLiteral("scrypt$")));
    EXPECT_EQ(pins.check(QStringLiteral("654321")).outcome, PinStore::Outcome::Match);
}

TEST_F(PinFixture, WrongEntriesBackOffAndTheDelaySurvivesARestart)
{
    PinStore pins = store();
    ASSERT_TRUE(pins.setPin(QStringLiteral("246810")));
    // Stops one short of kFreeAttempts, so the next failure is the first that costs a wait.
    for (int i = 1; i < PinStore::kFreeAttempts; ++i) {
        const auto check = pins.check(QStringLiteral("000000"));
        EXPECT_EQ(check.outcome, PinStore::Outcome::Mismatch);
        EXPECT_EQ(check.waitMs, 0) << i;
    }
    struct Step {
        qint64 delay;
    };
    // The fifth failure waits 30 s, each further one twice as long.
    for (const Step step : {Step{30'000}, Step{60'000}, Step{120'000}}) {
        const auto check = pins.check(QStringLiteral("000000"));
        EXPECT_EQ(check.outcome, PinStore::Outcome::Mismatch);
        EXPECT_EQ(check.waitMs, step.delay);
        // Even the right PIN waits meanwhile.
        now += step.delay - 1;
        // An entry refused as Waiting is not counted as a failure. Otherwise the step after 30,000
        // ms would give 120,000 instead of 60,000.
        EXPECT_EQ(pins.check(QStringLiteral("246810")).outcome, PinStore::Outcome::Waiting);
        now += 1;
    }
    pins.check(QStringLiteral("000000")); // 240 s
    settings = open();                    // a restart
    PinStore restarted = store();
    EXPECT_EQ(restarted.remainingWaitMs(), 240'000);
    EXPECT_EQ(restarted.check(QStringLiteral("246810")).outcome, PinStore::Outcome::Waiting);
    now += 240'000;
    EXPECT_EQ(restarted.check(QStringLiteral("246810")).outcome, PinStore::Outcome::Match);
    EXPECT_EQ(restarted.check(QStringLiteral("000000")).waitMs, 0) << "a match clears the count";
}

TEST_F(PinFixture, TheWaitNeverExceedsItsCapWhateverTheClockDoes)
{
    PinStore pins = store();
    ASSERT_TRUE(pins.setPin(QStringLiteral("135790")));
    for (int i = 0; i < 5; ++i)
        pins.check(QStringLiteral("000000")); // 30 s
    // Plain subtraction would now leave 30,000 + 86,400,000 = 86,430,000 ms to wait; the cap holds
    // it at 3,600,000.
    now -= qint64(86'400'000);                // the clock set back one day
    EXPECT_EQ(pins.remainingWaitMs(), 3'600'000);
    EXPECT_EQ(pins.check(QStringLiteral("135790")).waitMs, 3'600'000);
}

TEST_F(PinFixture, RemovingThePinClearsEverything)
{
    PinStore pins = store();
    ASSERT_TRUE(pins.setPin(QStringLiteral("135790")));
    // The clock stands still, so the sixth entry falls inside the wait started by the fifth, and
    // the PIN is removed while that wait is pending.
    for (int i = 0; i < 6; ++i)
        pins.check(QStringLiteral("000000"));
    ASSERT_TRUE(pins.removePin());
    EXPECT_FALSE(pins.hasPin());
    EXPECT_EQ(pins.remainingWaitMs(), 0);
    EXPECT_EQ(pins.check(QStringLiteral("135790")).outcome, PinStore::Outcome::NoPin);
}

} // namespace
