#pragma once

#include <functional>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "common/task_helpers.h"
#include "database/database.h"

// The suite's deadline for one wait, in milliseconds (see defaultTaskDeadline).
inline int waitDeadlineMs()
{
    return int(defaultTaskDeadline().count());
}

// Spins this thread's event loop until `done` holds or `ms` pass; yields `done()`.
// For waits on other threads and on polling timers (the deadline is a safety net,
// not a measured time: leave it at the suite's deadline).
inline bool waitUntil(const std::function<bool()>& done, int ms = waitDeadlineMs())
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop until the watched queries of this thread's databases have
// run and their results are delivered (they run on reader threads and come back
// through the loop); then once more for the work those deliveries queued.
inline void settleWatches(int ms = waitDeadlineMs())
{
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (database_detail::watchWorkPending())
            QThread::msleep(1);
    } while (database_detail::watchWorkPending() && !deadline.hasExpired());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
