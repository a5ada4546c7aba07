// The profile's folders and files are the user's alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "utils/private_files.h"

namespace {

// Qt also reports what the current user may do, as separate User bits. Masking them off leaves the
// nine owner, group and other bits, so the result can be compared with the constants below.
QFileDevice::Permissions ownerBits(const QString& path)
{
    return QFile::permissions(path) &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// Mode 0700: a folder needs the execute bit to be entered.
const QFileDevice::Permissions kFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

TEST(PrivateFiles, ExistingProfilesAreTightenedAndNewFilesAreMadePrivate)
{
    QTemporaryDir dir;
    const QString profile = dir.filePath("profile");
    ASSERT_TRUE(QDir().mkpath(profile + "/sub"));
    for (const QString& name : {QString("services.db"), QString("sub/app.ipc")}) {
        QFile file(profile + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Mode 0644, readable by everyone, as an older profile might hold.
        file.setPermissions(kFile | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    QFile::setPermissions(profile, kFolder | QFileDevice::ReadOther | QFileDevice::ExeOther);

    // The count is of entries changed: the profile, sub and the two files. The folder sub counts
    // because mkpath made it with the ordinary umask.
    EXPECT_EQ(private_files::tighten(profile), 4);
    EXPECT_EQ(ownerBits(profile), kFolder);
    EXPECT_EQ(ownerBits(profile + "/sub"), kFolder);
    EXPECT_EQ(ownerBits(profile + "/services.db"), kFile);
    EXPECT_EQ(ownerBits(profile + "/sub/app.ipc"), kFile);
    EXPECT_EQ(private_files::tighten(profile), 0); // nothing left to change
    EXPECT_EQ(private_files::tighten(dir.filePath("missing")), 0);

    // The umask belongs to the whole process. Setting 022 first gives a known start, under which a
    // new file would be 0644 and a new folder 0755, so the private modes below must come from
    // createPrivately. The old mask is put back at the end for the other tests.
    const mode_t before = ::umask(022);
    private_files::createPrivately();
    QFile created(profile + "/new.db");
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    created.close();
    ASSERT_TRUE(QDir().mkdir(profile + "/new"));
    EXPECT_EQ(ownerBits(created.fileName()), kFile);
    EXPECT_EQ(ownerBits(profile + "/new"), kFolder);
    ::umask(before);
}

} // namespace
