/*
 * Puts its own handler in front of Qt's message handler from construction to destruction, and
 * passes each message on after the filter.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every warning Qt reports while it lives (QML errors among them).
class WarningLog {
public:
    WarningLog()
    {
        s_log = this;
        s_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog()
    {
        qInstallMessageHandler(s_previous);
        s_log = nullptr;
    }
    QStringList messages;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Critical messages are kept too, since just debug and info are left out.
        if (type != QtDebugMsg && type != QtInfoMsg && s_log)
            s_log->messages << message;
        if (s_previous)
            s_previous(type, context, message);
    }
    // Only one WarningLog may live at a time: a second would save handle itself as s_previous.
    static inline WarningLog* s_log = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};
