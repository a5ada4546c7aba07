// The write of files that hold keys: a file is never taken for written unless it
// is on the disk as written, and the old file stays whole until then.
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/small_tmpfs.h"
#include "utils/verified_file.h"

using verified_file::Existing;
using verified_file::FileCalls;
using verified_file::WriteError;

namespace {

// A file that cannot be opened reads as a marker text, so it is not mistaken for an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Hidden files are listed too, so a temporary file with a leading dot would be noticed if it
// stayed behind.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// Calls whose write and fsync fail the way a full or failing disk does.
FileCalls failing(std::function<ssize_t(int, const void*, size_t)> write, std::function<int(int)> fsync = {})
{
    // Starts from the real system calls and swaps only those given; an empty function leaves the
    // real one in place.
    FileCalls calls = FileCalls::system();
    if (write)
        calls.write = std::move(write);
    if (fsync)
        calls.fsync = std::move(fsync);
    return calls;
}

const QByteArray kOld = "{\"old\": true}";
// At 10013 bytes it is far longer than kOld, so a cut or mixed file differs from both.
const QByteArray kNew = QByteArray(10000, 'k') + "{\"new\": true}";

TEST(VerifiedFile, WritesReplacesAndIsTheUsersAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pending.json");
    verified_file::writeVerified(path, kOld);
    EXPECT_EQ(readFile(path), kOld);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Masked to the permission bits, since st_mode also holds the file type. 0600 is read and
    // write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    verified_file::writeVerified(path, kNew);
    EXPECT_EQ(readFile(path), kNew);
    EXPECT_EQ(entries(dir.path()), QStringList{"pending.json"}) << "nothing left beside it";
}

// Each way the disk can fail: an error, the old file as it was, nothing beside it.
TEST(VerifiedFile, AFailingDiskLeavesTheOldFileWhole)
{
    // Each case pairs faulty calls with the error number the exception must carry. A write that
    // returns 0 sets no errno of its own, yet must be reported as ENOSPC rather than retried for
    // ever.
    const struct {
        const char* name;
        FileCalls calls;
        int error;
    } cases[] = {
        {"disk full after a short write",
         failing([first = std::make_shared<bool>(true)](int fd, const void* data, size_t size) -> ssize_t {
             // The flag sits behind a shared pointer, so copies of the function share it: the
             // first call writes half, and each later one fails with ENOSPC.
             if (std::exchange(*first, false))
                 return ::write(fd, data, size / 2);
             errno = ENOSPC;
             return -1;
         }),
         ENOSPC},
        {"a write that takes nothing", failing([](int, const void*, size_t) -> ssize_t { return 0; }),
         ENOSPC},
        {"a write that claims more than it wrote",
         failing([](int fd, const void* data, size_t size) -> ssize_t {
             // Half the bytes go out but the full size is reported, so no return value shows the
             // loss. It can be found only by looking at the file itself, and is expected as EIO.
             const ssize_t n = ::write(fd, data, size / 2);
             return n < 0 ? n : ssize_t(size);
         }),
         EIO},
        {"quota exceeded", failing([](int, const void*, size_t) -> ssize_t {
             errno = EDQUOT;
             return -1;
         }),
         EDQUOT},
        {"fsync fails",
         failing({},
                 [](int) {
                     errno = EIO;
                     return -1;
                 }),
         EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("keys.ruvkey");
        // The old file is made with plain QFile, so the faulty calls touch only the write under
        // test.
        writeFile(path, kOld);
        try {
            verified_file::writeVerified(path, kNew, Existing::Replace, c.calls);
            ADD_FAILURE() << "no error";
        } catch (const WriteError& error) {
            EXPECT_EQ(error.error(), c.error) << error.what();
            // A used-up quota counts as a full disk, while EIO does not.
            EXPECT_EQ(error.isDiskFull(), c.error == ENOSPC || c.error == EDQUOT);
            EXPECT_EQ(error.path(), path);
        }
        EXPECT_EQ(readFile(path), kOld);
        EXPECT_EQ(entries(dir.path()), QStringList{"keys.ruvkey"});
    }
}

TEST(VerifiedFile, ShortWritesAreCompleted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keys.ruvkey");
    verified_file::writeVerified(path, kNew, Existing::Replace,
                                 failing([](int fd, const void* data, size_t size) {
                                     // At most 7 bytes go out per call, so the 10013 bytes take at
                                     // least 1431 calls, and the writer must go on from where each
                                     // one stopped.
                                     return ::write(fd, data, std::min<size_t>(size, 7));
                                 }));
    EXPECT_EQ(readFile(path), kNew);
}

TEST(VerifiedFile, KeepNeverReplacesAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("export_20240101000000.ruvkey");
    // With Keep, a free name is written as usual; only a name already taken is refused.
    verified_file::writeVerified(path, kOld, Existing::Keep);
    EXPECT_EQ(readFile(path), kOld);
    try {
        verified_file::writeVerified(path, kNew, Existing::Keep);
        ADD_FAILURE() << "replaced";
    } catch (const WriteError& error) {
        // The caller can tell a taken name from a disk error by this flag.
        EXPECT_TRUE(error.exists());
    }
    EXPECT_EQ(readFile(path), kOld);
    EXPECT_EQ(entries(dir.path()), QStringList{"export_20240101000000.ruvkey"});
}

// A real full disk (a small tmpfs; needs root).
TEST(VerifiedFile, ARealFullDiskIsReportedAndTheOldFileKept)
{
    SmallTmpfs disk(64 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString path = disk.filePath("pending.json");
    verified_file::writeVerified(path, kOld);
    // The old file is already there when the rest of the space is used up, so only the replacement
    // lacks room.
    disk.fill();
    try {
        verified_file::writeVerified(path, kNew);
        ADD_FAILURE() << "no error on a full disk";
    } catch (const WriteError& error) {
        EXPECT_TRUE(error.isDiskFull()) << error.what();
    }
    EXPECT_EQ(readFile(path), kOld);
    // Once there is room again the same call succeeds, so the failed attempt leaves nothing behind
    // that blocks a later one.
    disk.free();
    verified_file::writeVerified(path, kNew);
    EXPECT_EQ(readFile(path), kNew);
}

} // namespace
