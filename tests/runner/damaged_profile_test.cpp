/*
 * Runs the real program on a temporary home whose link store holds only junk bytes. A first
 * instance keeps running while a second, started with a link, hands it over and exits with 0. The
 * test then reads the link from the rebuilt store and looks for the damaged file beside it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "common/event_wait.h"
#include "common/running_pexlo.h"
#include "common/task_helpers.h"
#include "database/local_store_db.h"

namespace {

TEST(DamagedProfile, ADamagedLinkStoreIsMadeAnewAndLinksStillArrive)
{
    QTemporaryDir home;
    const QString support = home.filePath("data/Pexlo/Pexlo");
    ASSERT_TRUE(QDir().mkpath(support));
    {
        QFile file(support + "/local_channel.db");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed at the end of this block, so the junk is on disk before the program
        // starts.
        file.write(QByteArray(8192, '\x7f'));
    }
    QSettings prefs(home.filePath("config/Pexlo/Pexlo.conf"), QSettings::IniFormat);
    prefs.setValue("log_print_main", true);
    prefs.sync();

    RunningPexlo first(home.path(), {});
    ASSERT_TRUE(first.waitForOutput("DeviceStatusBarHeight : ")) << first.log();

    const QString link = "ruvelant://transaction?to=0xab";
    RunningPexlo second(home.path(), {link});
    EXPECT_EQ(second.waitForExit(), 0) << second.log();
    // The first instance finds the damage when it stores the link, makes the store
    // anew and keeps the link.
    ASSERT_TRUE(first.waitForOutput("local_channel.db was damaged")) << first.log();
    LocalStoreDb store(support);
    std::optional<QString> stored;
    // Another process writes the link, so the store is read repeatedly until it appears.
    EXPECT_TRUE(waitUntil([&] {
        return (stored = runTask(store.getDeliverScheme().getSingleOrNull())).has_value();
    })) << first.log();
    EXPECT_EQ(stored, link);
    // The damaged file is kept beside the new one.
    EXPECT_EQ(QDir(support).entryList({"local_channel.db.damaged-*"}, QDir::Files).size(), 1);
}

} // namespace
