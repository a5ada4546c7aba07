// The preferences file is read only when it is whole: a file cut short or changed
// inside is a format error, kept aside (never deleted) before anything writes
// over it, and the defaults are used; an older file without the guard reads as
// it is.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "app/app_config.h"
#include "common/small_tmpfs.h"
#include "common/task_helpers.h"
#include "config/network_type.h"
#include "network/app_preferences.h"

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Written as another program would. QSettings takes a file of the same size and
// time as the one it last read for unchanged, and a byte changed in place within
// the same clock tick would keep both: each write gets a time of its own.
void writeAll(const QString& path, const QByteArray& bytes)
{
    static int writes = 0;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.flush();
    const QDateTime time = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).addSecs(++writes);
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// A profile's preferences, written through the guard.
QString writePreferences()
{
    QSettings settings;
    settings.clear();
    settings.setValue("network", "Network.TEST_NET");
    settings.setValue("screen_lock",
                      "scrypt$15$8$1$c2FsdHNhbHRzYWx0c2FsdA==$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaA==");
    settings.setValue("uuid", "11111111-2222-4333-8444-555555555555");
    settings.setValue("group/key", 5);
    settings.sync();
    return settings.fileName();
}

TEST(PreferencesGuard, AWholeFileReadsAndAnOlderOneGainsTheGuard)
{
    app_preferences::installGuardedFormat();
    const QString path = writePreferences();
    const QByteArray guarded = readAll(path);
    EXPECT_TRUE(guarded.startsWith(";pexlo-preferences\n")) << guarded.toStdString();
    EXPECT_TRUE(guarded.contains("\n;sha256 "));
    {
        // Plain INI readers take the guard for comments.
        QSettings plain(path, QSettings::IniFormat);
        EXPECT_EQ(plain.status(), QSettings::NoError);
        EXPECT_EQ(plain.value("screen_lock").toString().left(7), "scrypt$");
    }
    // A file of an older version, without the guard: read as it is.
    writeAll(path, "[General]\nnetwork=Network.TEST_NET\nuuid=abc\n");
    EXPECT_FALSE(app_preferences::keepDamagedFileAside());
    QSettings settings;
    EXPECT_EQ(settings.value("uuid").toString(), "abc");
    settings.setValue("debug_mode", true);
    settings.sync();
    EXPECT_TRUE(readAll(path).startsWith(";pexlo-preferences\n"));
}

// One table of damaged preferences files: each is named, kept aside whole, and
// the defaults are used (the network is the main one again, no PIN), whoever
// reads the file first.
TEST(PreferencesGuard, ADamagedFileIsKeptAsideAndTheDefaultsUsed)
{
    app_preferences::installGuardedFormat();
    const struct {
        const char* name;
        std::function<QByteArray(const QByteArray&)> damage;
    } cases[] = {
        {"cut short at the end of a line", [](const QByteArray& b) { return b.left(b.indexOf("uuid=")); }},
        {"cut short inside a value", [](const QByteArray& b) { return b.left(b.indexOf("$aGFz") + 3); }},
        {"cut short inside a key", [](const QByteArray& b) { return b.left(b.indexOf("uuid=") + 2); }},
        {"cut inside its first line", [](const QByteArray& b) { return b.left(6); }},
        {"emptied", [](const QByteArray&) { return QByteArray(); }},
        {"a byte changed inside",
         [](const QByteArray& b) {
             QByteArray changed = b;
             changed[changed.indexOf("TEST_NET")] = 'B';
             return changed;
         }},
    };
    for (const auto& c : cases) {
        for (const bool readFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (readFirst ? ", read first by another reader" : ""));
            const QString path = writePreferences();
            const QByteArray damaged = c.damage(readAll(path));
            writeAll(path, damaged);
            app_preferences::takeKeptAside();
            // The language setting is read before the start's check: what Qt made
            // of the file then does not hide the damage from the check.
            if (readFirst)
                QSettings().value("language");

            runTask(initConfig());
            const std::optional<QString> kept = app_preferences::takeKeptAside();
            ASSERT_TRUE(kept) << "named for the splash";
            EXPECT_TRUE(kept->startsWith(path + ".damaged-")) << kept->toStdString();
            EXPECT_EQ(readAll(*kept), damaged);
            QFile::remove(*kept);
            EXPECT_EQ(network(), Network::MAIN_NET) << "the defaults";
            EXPECT_FALSE(getSharedPreferences().contains("screen_lock"));
            // Written afresh, guarded.
            getSharedPreferences().setValue("uuid", "new");
            getSharedPreferences().sync();
            EXPECT_TRUE(readAll(path).startsWith(";pexlo-preferences\n"));
        }
    }
}

// A value written on a full disk is not kept as if it were saved: the write
// says so and the earlier value stays (a real small disk; needs root).
TEST(PreferencesGuard, AValueThatCannotBeWrittenKeepsTheEarlierOne)
{
    app_preferences::installGuardedFormat();
    SmallTmpfs disk(256 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The preferences of this test live on the small disk: "<folder>/Pexlo/Pexlo.conf".
    const QString folder = QFileInfo(QFileInfo(QSettings().fileName()).absolutePath()).absolutePath();
    QSettings::setPath(QSettings::defaultFormat(), QSettings::UserScope, disk.path());
    EXPECT_TRUE(app_preferences::writeNow("service_pages_inside", false));
    disk.fill();
    EXPECT_FALSE(app_preferences::writeNow("service_pages_inside", true));
    EXPECT_FALSE(QSettings().value("service_pages_inside").toBool());
    disk.free();
    QSettings::setPath(QSettings::defaultFormat(), QSettings::UserScope, folder);
}

} // namespace
