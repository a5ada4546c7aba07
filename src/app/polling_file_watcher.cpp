/*
 * Reports when the file at one path appears, disappears or changes, by comparing stat results on a
 * timer. start() takes the baseline, and each poll compares against the state seen last.
 */
#include "app/polling_file_watcher.h"

#include <sys/stat.h>

#include <QFile>

PollingFileWatcher::PollingFileWatcher(QString path, int intervalMs, QObject* parent)
    : QObject(parent), m_path(std::move(path))
{
    m_timer.setInterval(intervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PollingFileWatcher::poll);
}

void PollingFileWatcher::start()
{
    m_last = readState();
    m_timer.start();
}

void PollingFileWatcher::stop()
{
    m_timer.stop();
}

PollingFileWatcher::State PollingFileWatcher::readState() const
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(m_path);
    // Any failure of stat counts as absence, an unreadable directory as much as a missing file.
    if (::stat(native.constData(), &st) != 0)
        return State{};
    State s;
    s.exists = true;
    s.size = st.st_size;
    s.inode = st.st_ino;
    s.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

void PollingFileWatcher::poll()
{
    const State now = readState();
    if (now == m_last)
        return;
    const State before = m_last;
    // Stored before the signal, so a slot that calls start() keeps its fresh baseline. A file
    // removed and recreated between two polls is reported as Modified.
    m_last = now;
    if (!before.exists)
        emit changed(ChangeType::Added);
    else if (!now.exists)
        emit changed(ChangeType::Removed);
    else
        emit changed(ChangeType::Modified);
}
