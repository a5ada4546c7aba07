#include <gtest/gtest.h>

#include "common/running_pexlo.h"

TEST(PexloSmoke, StartsAndPrintsBanner)
{
    RunningPexlo pexlo({});
    ASSERT_TRUE(pexlo.waitForOutput("Main Isolate [main:")) << pexlo.output.toStdString();
    // Still running: the window came up and the start-up did not fail.
    pexlo.process.waitForFinished(500);
    EXPECT_EQ(pexlo.process.state(), QProcess::Running) << pexlo.output.toStdString();
}

// A Qt option on the command line is the application's argument, never Qt's:
// were it read by Qt, the missing platform plugin would abort the start.
TEST(PexloSmoke, CommandLineNeverReachesQt)
{
    RunningPexlo pexlo({"-platform", "no-such-platform"});
    ASSERT_TRUE(pexlo.waitForOutput("Main Isolate [")) << pexlo.output.toStdString();
    pexlo.process.waitForFinished(500);
    EXPECT_EQ(pexlo.process.state(), QProcess::Running) << pexlo.output.toStdString();
}
