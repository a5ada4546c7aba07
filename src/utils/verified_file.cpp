/*
 * Replaces or creates a file in steps that must each succeed before the next: a staged sibling is
 * created, filled, flushed, closed, read back and renamed to the target. A failure up to the
 * rename is thrown as a WriteError naming the target, and the destructors of Descriptor and Staged
 * clean up on the way out. Writing and flushing go through FileCalls, the other steps straight to
 * the system.
 */
#include "utils/verified_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace verified_file {

namespace {

// Closes a descriptor once; the close of a written file is checked by hand.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Leaves -1 behind, so the destructor does not close the same number again after another
    // thread may have been given it.
    int release() { return std::exchange(fd, -1); }
};

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// The new file beside the target, removed again unless it took the target's name.
class Staged {
public:
    // The staged file sits beside the target because rename cannot cross file systems; the random
    // 64-bit suffix keeps parallel writers apart.
    explicit Staged(const QString& target)
        : m_path(target + QStringLiteral(".new-") +
                 QString::number(QRandomGenerator::global()->generate64(), 36))
    {
    }
    ~Staged()
    {
        if (!m_kept)
            ::unlink(native(m_path).constData());
    }
    const QString& path() const { return m_path; }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

void writeAll(const QString& path, int fd, const QByteArray& contents, const FileCalls& calls)
{
    const char* data = contents.constData();
    size_t left = size_t(contents.size());
    while (left > 0) {
        // A write may take only part of the data: if 4 of 10 bytes are accepted, the next round
        // starts at offset 4 with 6 left.
        const ssize_t written = calls.write(fd, data, left);
        if (written < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR)
                continue;
            throw WriteError(path, errno, QStringLiteral("write"));
        }
        if (written == 0) // no progress and no error: the disk takes nothing more
            throw WriteError(path, ENOSPC, QStringLiteral("write"));
        data += written;
        left -= size_t(written);
    }
}

bool readsBackAs(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file of another length is rejected by its size, without being read.
    return file.size() == contents.size() && file.readAll() == contents;
}

// Gives the staged file the target's name; with Keep, only while the name is free.
void moveInPlace(const QString& staged, const QString& path, Existing existing)
{
    const QByteArray from = native(staged);
    const QByteArray to = native(path);
    if (existing == Existing::Keep) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return;
        // These three codes mean that the call or its flag is not supported; other errors end the
        // attempt, such as EEXIST when the name was taken after the first check.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            throw WriteError(path, errno, QStringLiteral("rename"));
        // A file system without the flag: the name is checked, then taken.
        if (QFileInfo::exists(path))
            throw WriteError(path, EEXIST, QStringLiteral("rename"));
    }
    if (::rename(from.constData(), to.constData()) != 0)
        throw WriteError(path, errno, QStringLiteral("rename"));
}

} // namespace

FileCalls FileCalls::system()
{
    return FileCalls{[](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
                     [](int fd) { return ::fsync(fd); }};
}

WriteError::WriteError(QString path, int error, const QString& step)
    : std::runtime_error(QStringLiteral("Cannot write %1 (%2): %3")
                             .arg(path, step, QString::fromLocal8Bit(std::strerror(error)))
                             .toStdString()),
      m_path(std::move(path)), m_error(error)
{
}

bool WriteError::isDiskFull() const
{
    return m_error == ENOSPC || m_error == EDQUOT;
}

bool WriteError::exists() const
{
    return m_error == EEXIST;
}

void writeVerified(const QString& path, const QByteArray& contents, Existing existing, const FileCalls& calls)
{
    // This early check spares the writing when the name is already taken; moveInPlace tests it
    // again at the end.
    if (existing == Existing::Keep && QFileInfo::exists(path))
        throw WriteError(path, EEXIST, QStringLiteral("open"));
    Staged staged(path);
    {
        Descriptor file{
            ::open(native(staged.path()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
        if (file.fd < 0)
            throw WriteError(path, errno, QStringLiteral("open"));
        writeAll(path, file.fd, contents, calls);
        if (calls.fsync(file.fd) != 0)
            throw WriteError(path, errno, QStringLiteral("fsync"));
        // The close can still report a failed write, so its result counts, and release comes first
        // to leave the destructor nothing to close.
        if (::close(file.release()) != 0)
            throw WriteError(path, errno, QStringLiteral("close"));
    }
    if (!readsBackAs(staged.path(), contents))
        throw WriteError(path, EIO, QStringLiteral("read back"));
    moveInPlace(staged.path(), path, existing);
    // The staged name is gone after the rename, so the destructor has nothing left to remove.
    staged.keep();

    // The new name itself reaches the disk with the folder.
    Descriptor folder{
        ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // The target already holds the verified contents here, so the result of this flush does not
    // turn the write into a failure.
    if (folder.fd >= 0)
        calls.fsync(folder.fd);
}

} // namespace verified_file
