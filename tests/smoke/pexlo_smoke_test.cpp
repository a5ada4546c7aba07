#include <gtest/gtest.h>

#include <memory>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// The built shell, started offscreen on a fresh profile.
struct RunningPexlo {
    QTemporaryDir home;
    QProcess process;
    QByteArray output;

    explicit RunningPexlo(const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(PEXLO_BINARY), args);
    }
    ~RunningPexlo()
    {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    bool waitForOutput(const QByteArray& text, int ms = 20000)
    {
        QDeadlineTimer deadline(ms);
        while (!output.contains(text) && !deadline.hasExpired()) {
            if (!process.waitForReadyRead(200) && process.state() != QProcess::Running)
                break;
            output += process.readAll();
        }
        return output.contains(text);
    }
};

} // namespace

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
