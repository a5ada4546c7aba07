#pragma once

#include <QString>

#include "utils/console.h"

// One library's console gate. Each engine (thread) has its own copy, off at start;
// `Tag` tells the libraries' gates apart.
template <typename Tag> struct LogGate {
    static inline thread_local bool on = false;

    static void print(const QString& message)
    {
        if (on)
            writeConsoleLine(message);
    }
};
