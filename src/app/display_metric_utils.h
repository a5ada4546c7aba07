#pragma once

#include <QSizeF>

#include <QCoro/QCoroTask>

// Display metrics and the desktop window's always-on-top state. The state is kept
// in the preference "desktop_always_on_top" between runs; each operation applies
// it to the window first and writes the preference only after that succeeded.
class DisplayMetricUtils {
public:
    // The phone status bar's height; 0 on the desktop (no channel call is made).
    static QCoro::Task<> initDeviceStatusBarHeight();
    static double statusBarHeight();

    // Applies the stored state (false when absent) to the window and yields it.
    static QCoro::Task<bool> restoreAlwaysOnTop();
    // Negates the stored state, applies it, stores it and yields it.
    static QCoro::Task<bool> toggleAlwaysOnTop();
    // The window's state, adopted into the preference.
    static QCoro::Task<bool> getAlwaysOnTop();
    // Applies the value, stores it and yields it.
    static QCoro::Task<bool> setAlwaysOnTop(bool value);

    // `screenSize` is the logical size of the context's screen metrics (the window
    // on the desktop).
    static QSizeF deviceContentSize(QSizeF screenSize);
    static double getShorterDisplayMetric(QSizeF screenSize);
    static double getScaledSize(QSizeF screenSize, double size, double target = 1.0);
};
