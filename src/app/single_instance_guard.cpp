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
#include <QSaveFile>

#include "app/app_paths.h"
#include "app/engine_context.h"
#include "app/entry_points.h"
#include "app/polling_file_watcher.h"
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

void writeIpcFile(const QString& path, const QString& line)
{
    // Replaced as a whole: the reader never sees half a line.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(line.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(("Cannot write " + path + ": " + file.errorString()).toStdString());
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
    QFile file(ipcFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        logPrint(QStringLiteral("[FileWatcher] cannot read ipc : ") + file.errorString());
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    if (const auto link = linkFromIpcText(text, t_instanceId))
        pexlo::_deliverScheme(*link);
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

std::optional<QString> linkFromIpcText(const QString& text, const QString& ownId)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a final line terminator ends the last line
    QString line = lines.isEmpty() ? QString() : lines.last();
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    if (line.isEmpty())
        return std::nullopt;
    if (!ownId.isEmpty() && line.startsWith(ownId)) {
        logPrint(QStringLiteral("[FileWatcher] self call"));
        return std::nullopt;
    }
    logPrint(QStringLiteral("[FileWatcher] receive scheme : [") + line + QStringLiteral("]"));
    static const QRegularExpression idPrefix(QStringLiteral("^[0-9]+:"));
    line.remove(idPrefix);
    return pexlo::findScheme({line});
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

    if (takeExclusiveLock(exclusivePath))
        co_return Outcome::FirstInstance;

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
