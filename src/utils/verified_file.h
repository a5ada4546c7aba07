#pragma once

#include <functional>
#include <stdexcept>

#include <sys/types.h>

#include <QByteArray>
#include <QString>

// Every file that holds a key, a keystore list or the pending registration is
// written through writeVerified: a file that is not on the disk as written is
// never taken for one that is. QSaveFile alone is not enough: on a full disk it
// has committed an empty file and reported success.
//
// The contents go to a new file beside the target, readable and writable by the
// user alone (0600). The result of every write is checked, the file is flushed to
// the disk (fsync), read back and compared; only then does it take the target's
// name (one rename), so the old file stays whole until the new one is verified.
// The folder is flushed last. On any failure the new file is removed, the target
// is as it was, and WriteError says why.
namespace verified_file {

// The system calls that can fail on a full or failing disk, replaceable in tests.
struct FileCalls {
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> fsync;
    // The real calls.
    static FileCalls system();
};

enum class Existing {
    Replace, // an existing file at the target is replaced
    Keep,    // the target must not exist yet (WriteError with EEXIST otherwise)
};

class WriteError : public std::runtime_error {
public:
    WriteError(QString path, int error, const QString& step);
    const QString& path() const { return m_path; }
    // The errno of the failing step (EIO when what was read back differs).
    int error() const { return m_error; }
    // The disk (or the user's quota) is full.
    bool isDiskFull() const;
    bool exists() const;

private:
    QString m_path;
    int m_error;
};

void writeVerified(const QString& path, const QByteArray& contents, Existing existing = Existing::Replace,
                   const FileCalls& calls = FileCalls::system());

} // namespace verified_file
