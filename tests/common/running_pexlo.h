#pragma once

#include <memory>
#include <string>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The built Pexlo shell (PEXLO_BINARY) started offscreen, its output and errors
// gathered in `output`. It is stopped, if still running, when the object goes.
class RunningPexlo {
public:
    // On a fresh profile of its own.
    explicit RunningPexlo(const QStringList& args) : m_ownHome(std::make_unique<QTemporaryDir>())
    {
        start(m_ownHome->path(), args);
    }
    // On the profile whose data and config folders are "data" and "config" under
    // `home` (several instances may share one).
    RunningPexlo(const QString& home, const QStringList& args) { start(home, args); }

    ~RunningPexlo()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }
    RunningPexlo(const RunningPexlo&) = delete;
    RunningPexlo& operator=(const RunningPexlo&) = delete;

    // Reads the output until it holds `text`, the process ends or `ms` pass.
    bool waitForOutput(const QByteArray& text, int ms = 20000)
    {
        QDeadlineTimer deadline(ms);
        while (!output.contains(text) && !deadline.hasExpired()) {
            if (!process.waitForReadyRead(100) && process.state() != QProcess::Running)
                break;
            output += process.readAll();
        }
        output += process.readAll();
        return output.contains(text);
    }
    // Waits for the end; yields the exit code, or -1 when it did not end normally.
    int waitForExit(int ms = 20000)
    {
        if (!process.waitForFinished(ms))
            return -1;
        output += process.readAll();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    std::string log() const { return output.toStdString(); }

    QProcess process;
    QByteArray output;

private:
    void start(const QString& home, const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(PEXLO_BINARY), args);
    }

    std::unique_ptr<QTemporaryDir> m_ownHome;
};
