#include "app/single_instance_guard.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "app/app_paths.h"
#include "app/engine_context.h"
#include "app/entry_points.h"
#include "app/polling_file_watcher.h"
#include "utils/log_excerpt.h"
#include "utils/log_print.h"

namespace SingleInstanceGuard {
namespace {

// Per engine: only the window's engine runs the guard.
thread_local int t_exclusiveFile = -1; // holds the lock until the process ends
thread_local std::unique_ptr<PollingFileWatcher> t_ipcWatcher;
thread_local QString t_instanceId;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens "app.exc" for writing (creating and emptying it) and takes the exclusive
// lock. Yields false when another process holds the lock; throws on any other failure.
bool takeExclusiveLock(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        throw std::runtime_error(("Cannot open " + path + ": " + errnoText(error)).toStdString());
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return false;
        throw std::runtime_error(("Cannot lock " + path + ": " + errnoText(error)).toStdString());
    }
    t_exclusiveFile = fd;
    return true;
}

// "app.ipc" opened and locked (flock) against the other instances: writers append
// whole lines under the lock and the reader takes and empties the file under it,
// so no line is read half, twice, or lost between the read and the emptying.
class LockedIpcFile {
public:
    LockedIpcFile(const QString& path, int flags)
    {
        const QByteArray native = QFile::encodeName(path);
        m_fd = ::open(native.constData(), flags | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~LockedIpcFile()
    {
        if (m_fd >= 0)
            ::close(m_fd); // ends the lock
    }
    LockedIpcFile(const LockedIpcFile&) = delete;
    LockedIpcFile& operator=(const LockedIpcFile&) = delete;

    int fd() const { return m_fd; }
    QString errorText() const { return errnoText(m_error); }

private:
    int m_fd = -1;
    int m_error = 0;
};

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void writeIpcFile(const QString& path, const QString& line)
{
    // Appended as one whole line: a link another start wrote a moment before
    // stays for the reader.
    LockedIpcFile file(path, O_RDWR | O_APPEND | O_CREAT);
    QByteArray bytes = line.toUtf8() + '\n';
    // A line the previous version wrote ends without a line feed.
    const off_t size = file.fd() >= 0 ? ::lseek(file.fd(), 0, SEEK_END) : 0;
    char last = '\n';
    if (size > 0 && ::pread(file.fd(), &last, 1, size - 1) == 1 && last != '\n')
        bytes.prepend('\n');
    if (file.fd() < 0)
        throw std::runtime_error(("Cannot write " + path + ": " + file.errorText()).toStdString());
    if (!writeAll(file.fd(), bytes))
        throw std::runtime_error(("Cannot write " + path + ": " + errnoText(errno)).toStdString());
}

// The first instance starts with an empty "app.ipc": lines of earlier runs were
// handled by them.
void emptyIpcFile(const QString& path)
{
    LockedIpcFile file(path, O_WRONLY);
    if (file.fd() < 0)
        logPrint(QStringLiteral("[FileWatcher] cannot empty ipc : ") + file.errorText());
    else if (::ftruncate(file.fd(), 0) != 0)
        logPrint(QStringLiteral("[FileWatcher] cannot empty ipc : ") + errnoText(errno));
}

// The lines written since the last read; the file is left empty.
std::optional<QString> takeIpcText(const QString& path)
{
    LockedIpcFile file(path, O_RDWR);
    if (file.fd() < 0) {
        logPrint(QStringLiteral("[FileWatcher] cannot read ipc : ") + file.errorText());
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(file.fd(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            logPrint(QStringLiteral("[FileWatcher] cannot read ipc : ") + errnoText(errno));
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    if (!bytes.isEmpty() && ::ftruncate(file.fd(), 0) != 0)
        logPrint(QStringLiteral("[FileWatcher] cannot empty ipc : ") + errnoText(errno));
    return QString::fromUtf8(bytes);
}

void readIpcFile(PollingFileWatcher::ChangeType type)
{
    switch (type) {
    case PollingFileWatcher::ChangeType::Added:
        logPrint(QStringLiteral("[FileWatcher] create ipc"));
        return;
    case PollingFileWatcher::ChangeType::Removed:
        return;
    case PollingFileWatcher::ChangeType::Modified:
        break;
    }
    const std::optional<QString> text = takeIpcText(ipcFilePath());
    if (!text)
        return;
    for (const QString& link : linksFromIpcText(*text, t_instanceId))
        pexlo::_deliverScheme(link);
}

} // namespace

QString exclusiveFilePath()
{
    return QDir(AppPaths::applicationSupportDirectory()).filePath(QStringLiteral("app.exc"));
}

QString ipcFilePath()
{
    return QDir(AppPaths::applicationSupportDirectory()).filePath(QStringLiteral("app.ipc"));
}

QStringList linksFromIpcText(const QString& text, const QString& ownId)
{
    static const QRegularExpression idPrefix(QStringLiteral("^[0-9]+:"));
    QStringList links;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (!ownId.isEmpty() && line.startsWith(ownId)) {
            logPrint(QStringLiteral("[FileWatcher] self call"));
            continue;
        }
        logPrint(QStringLiteral("[FileWatcher] receive scheme : [") + logExcerpt(line) + QStringLiteral("]"));
        line.remove(idPrefix);
        if (const auto link = pexlo::findScheme({line}))
            links.append(*link);
    }
    return links;
}

QCoro::Task<Outcome> run(QStringList args, QString instanceId)
{
    t_instanceId = instanceId;
    const QString exclusivePath = exclusiveFilePath();
    const QString ipcPath = ipcFilePath();
    t_ipcWatcher = std::make_unique<PollingFileWatcher>(ipcPath, 100);
    logPrint(QStringLiteral("watchFile.path : ") + ipcPath);

    if (!QFile::exists(exclusivePath))
        logPrint(QStringLiteral("[FileWatcher] create exclusive")); // made when it is opened below
    if (!QFile::exists(ipcPath)) {
        logPrint(QStringLiteral("[FileWatcher] create ipc"));
        QFile ipc(ipcPath);
        if (!ipc.open(QIODevice::WriteOnly | QIODevice::Append))
            throw std::runtime_error(("Cannot create " + ipcPath + ": " + ipc.errorString()).toStdString());
    }

    if (takeExclusiveLock(exclusivePath)) {
        emptyIpcFile(ipcPath);
        co_return Outcome::FirstInstance;
    }

    // Another process holds the lock: hand the link over and leave.
    t_ipcWatcher.reset();
    logPrint(QStringLiteral("[FileWatcher] ") + exclusivePath +
             QStringLiteral(" is locked by another instance"));
    if (const auto link = pexlo::findScheme(args)) {
        logPrint(QStringLiteral("scheme deliver"));
        writeIpcFile(ipcPath, instanceId + QStringLiteral(":") + *link);
    }
    logPrint(QStringLiteral("[FileWatcher] before instance find >> exit"));
    co_return Outcome::SecondInstance;
}

void subscribeReader()
{
    if (!t_ipcWatcher)
        t_ipcWatcher = std::make_unique<PollingFileWatcher>(ipcFilePath(), 100);
    EngineContext::addReleaseStep([] { t_ipcWatcher.reset(); });
    QObject::connect(t_ipcWatcher.get(), &PollingFileWatcher::changed, t_ipcWatcher.get(), &readIpcFile);
    t_ipcWatcher->start();
}

} // namespace SingleInstanceGuard
