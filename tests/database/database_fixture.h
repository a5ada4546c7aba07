/*
 * Helpers for the database tests: they flush due watch results, record what a subscription
 * delivers, and make QString values legible in failure messages.
 */
#pragma once

#include <ostream>

#include <QCoreApplication>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "database/database.h"

// Delivers every watch result due.
inline void deliverPending()
{
    settleWatches();
}

// Collects what a watch delivers.
template <class T> struct WatchRecorder {
    QList<T> values;
    QStringList errors;

    auto onData()
    {
        // The callback keeps a pointer to this recorder, so declare the recorder before the
        // subscription that uses it.
        return [this](const T& value) { values.append(value); };
    }
    auto onError()
    {
        return [this](std::exception_ptr error) { errors.append(watchErrorText(error)); };
    }
    qsizetype deliveries() const { return values.size() + errors.size(); }
};

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
