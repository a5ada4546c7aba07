#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Watches one file path by polling: every interval it compares the file's state
// (existence, size, inode, modification and change times to the nanosecond) with
// the previous poll and reports one change. Changes within one interval are
// reported once. Runs on the thread it lives on.
class PollingFileWatcher : public QObject {
    Q_OBJECT
public:
    enum class ChangeType { Added, Modified, Removed };
    Q_ENUM(ChangeType)

    explicit PollingFileWatcher(QString path, int intervalMs = 100, QObject* parent = nullptr);

    const QString& path() const { return m_path; }

    // Takes the present state as the baseline and starts polling; only later
    // changes are reported.
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

signals:
    void changed(PollingFileWatcher::ChangeType type);

private:
    struct State {
        bool exists = false;
        qint64 size = 0;
        quint64 inode = 0;
        qint64 mtimeNs = 0;
        qint64 ctimeNs = 0;
        bool operator==(const State&) const = default;
    };
    State readState() const;
    void poll();

    QString m_path;
    QTimer m_timer;
    State m_last;
};
