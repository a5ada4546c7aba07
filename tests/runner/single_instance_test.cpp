#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include "common/event_wait.h"
#include "common/running_pexlo.h"
#include "common/task_helpers.h"
#include "database/local_store_db.h"

namespace {

// A profile shared by the instances of one test: data and config folders, with
// the application's log gate on so the first instance's hand-over is visible.
struct Profile {
    QTemporaryDir home;
    Profile()
    {
        QSettings prefs(home.filePath("config/Pexlo/Pexlo.conf"), QSettings::IniFormat);
        prefs.setValue("log_print_main", true);
        prefs.sync();
    }
    QString supportDir() const { return home.filePath("data/Pexlo/Pexlo"); }
    QString ipcPath() const { return supportDir() + "/app.ipc"; }
};

// The first instance, configured and watching "app.ipc".
void startFirst(RunningPexlo& first)
{
    ASSERT_TRUE(first.waitForOutput("DeviceStatusBarHeight : ")) << first.log();
}

TEST(SingleInstance, SecondStartsHandTheirLinksToTheFirstInOrder)
{
    Profile profile;
    // The line an earlier run's second start left (as the previous version wrote
    // it, without a line feed) was handled by that run.
    ASSERT_TRUE(QDir().mkpath(profile.supportDir()));
    QFile stale(profile.ipcPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("1700000000000:ruvelant://transaction?stale=1");
    stale.close();
    RunningPexlo first(profile.home.path(), {});
    startFirst(first);

    // No wallet screen watches yet: the links stay stored for the deep-link receiver.
    const QStringList links = {"ruvelant://transaction?to=0xab&value=1.5", "ruvelant://transaction?to=0xcd",
                               "ruvelant://transaction?to=0xef"};
    for (const QString& link : links) {
        RunningPexlo second(profile.home.path(), {link});
        EXPECT_EQ(second.waitForExit(), 0) << second.log();
    }
    for (const QString& link : links) {
        EXPECT_TRUE(first.waitForOutput(":" + link.toUtf8() + "]")) << first.log();
        EXPECT_TRUE(first.waitForOutput("firstArg : " + link.toUtf8())) << first.log();
    }
    LocalStoreDb store(profile.supportDir());
    QStringList stored;
    EXPECT_TRUE(waitUntil([&] {
        while (const auto link = runTask(store.takeDeliverScheme().getSingleOrNull()))
            stored << *link;
        return stored.size() >= links.size();
    }));
    EXPECT_EQ(stored, links);
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

// The running wallet holds keys: it writes no core file and cannot be traced.
TEST(SingleInstance, TheRunningWalletWritesNoCoreFile)
{
    Profile profile;
    RunningPexlo pexlo(profile.home.path(), {});
    startFirst(pexlo);
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pexlo.process.processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    static const QRegularExpression noCore(QStringLiteral("Max core file size\\s+0\\s+0\\s"));
    EXPECT_TRUE(noCore.match(QString::fromLatin1(limits.readAll())).hasMatch());
}

TEST(SingleInstance, SecondStartWithoutAcceptedLinkLeavesIpcUntouched)
{
    Profile profile;
    RunningPexlo first(profile.home.path(), {});
    startFirst(first);
    const QFileInfo before(profile.ipcPath());
    ASSERT_TRUE(before.exists());

    for (const QStringList& args : {QStringList{}, QStringList{"https://evil.example/share"}}) {
        RunningPexlo second(profile.home.path(), args);
        EXPECT_EQ(second.waitForExit(), 0) << second.log();
        const QFileInfo after(profile.ipcPath());
        EXPECT_EQ(after.size(), 0);
        EXPECT_EQ(after.lastModified(), before.lastModified());
        EXPECT_EQ(after.fileTime(QFileDevice::FileMetadataChangeTime),
                  before.fileTime(QFileDevice::FileMetadataChangeTime));
    }
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

TEST(SingleInstance, AGuardFileThatCannotBeLockedEndsTheStartWithAnError)
{
    Profile profile;
    ASSERT_TRUE(QDir().mkpath(profile.supportDir() + "/app.exc")); // not a file
    RunningPexlo pexlo(profile.home.path(), {"ruvelant://transaction"});
    EXPECT_NE(pexlo.waitForExit(), 0) << pexlo.log();
    EXPECT_TRUE(pexlo.output.contains("Start-up failed: Cannot open")) << pexlo.log();
    EXPECT_FALSE(QFileInfo(profile.ipcPath()).size() > 0); // no hand-over happened
}

} // namespace
