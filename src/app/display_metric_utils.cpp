/*
 * Keeps the window's always-on-top state and its stored preference in step, and derives sizes from
 * the screen's dimensions. Restoring and toggling start from the preference, while reading starts
 * from the window.
 */
#include "app/display_metric_utils.h"

#include <algorithm>

#include <QSettings>

#include "app/app_config.h"
#include "app/window_manager.h"
#include "utils/log_print.h"

namespace {
thread_local double t_statusBarHeight = 0.0;

const QString kAlwaysOnTop = QStringLiteral("desktop_always_on_top");

bool storedAlwaysOnTop()
{
    return preferenceBool(getSharedPreferences(), kAlwaysOnTop);
}

void storeAlwaysOnTop(bool value)
{
    QSettings& prefs = getSharedPreferences();
    prefs.setValue(kAlwaysOnTop, value);
    // Writes the change out now instead of leaving it to QSettings' later automatic save.
    prefs.sync();
}
} // namespace

QCoro::Task<> DisplayMetricUtils::initDeviceStatusBarHeight()
{
    // Only the phone shells report a status bar; this desktop build has none.
    t_statusBarHeight = 0.0;
    logPrint(QStringLiteral("DeviceStatusBarHeight : ") + QString::number(t_statusBarHeight, 'f', 1));
    co_return;
}

double DisplayMetricUtils::statusBarHeight()
{
    return t_statusBarHeight;
}

QCoro::Task<bool> DisplayMetricUtils::restoreAlwaysOnTop()
{
    const bool value = storedAlwaysOnTop();
    WindowManager::setAlwaysOnTop(value);
    co_return value;
}

QCoro::Task<bool> DisplayMetricUtils::toggleAlwaysOnTop()
{
    // Negates the preference, not the window's state: if the window is on top while false is
    // stored, this yields true and the window stays on top.
    const bool value = !storedAlwaysOnTop();
    WindowManager::setAlwaysOnTop(value);
    storeAlwaysOnTop(value);
    co_return value;
}

QCoro::Task<bool> DisplayMetricUtils::getAlwaysOnTop()
{
    // Reading also writes: the window's state replaces the stored one, so a later toggle starts
    // from it.
    const bool value = WindowManager::isAlwaysOnTop();
    storeAlwaysOnTop(value);
    co_return value;
}

QCoro::Task<bool> DisplayMetricUtils::setAlwaysOnTop(bool value)
{
    WindowManager::setAlwaysOnTop(value);
    storeAlwaysOnTop(value);
    co_return value;
}

QSizeF DisplayMetricUtils::deviceContentSize(QSizeF screenSize)
{
    return QSizeF(screenSize.width(), screenSize.height() - t_statusBarHeight);
}

double DisplayMetricUtils::getShorterDisplayMetric(QSizeF screenSize)
{
    return std::min(screenSize.width(), screenSize.height());
}

double DisplayMetricUtils::getScaledSize(QSizeF screenSize, double size, double target)
{
    // With a screen of 800 x 600, size 20 and target 400, this gives 600 / 400 * 20 = 30; target
    // must not be zero.
    return getShorterDisplayMetric(screenSize) / target * size;
}
