#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QQmlApplicationEngine;
class QWindow;

// The desktop window of the window's engine. The window itself is made when the
// UI starts; what the start-up asks for before that (minimum size, always on
// top, shown) is kept and applied to the window as soon as it is attached, and
// at once while it is there. Every operation before ensureInitialized() throws
// std::runtime_error ("window manager is not initialised").
namespace WindowManager {

void ensureInitialized();
bool isInitialized();

// The QML engine that hosts the UI (made by ensureInitialized()).
QQmlApplicationEngine* qmlEngine();

// The window the UI made; the state asked for so far is applied to it.
void attachWindow(QWindow* window);
QWindow* window();

void show();
void focus();
// The smallest size the window may take; on a screen too small for it (a small
// screen, a large scale factor) the screen's available area is the limit.
void setMinimumSize(QSize size);
void setAlwaysOnTop(bool on);
// The window's state, or the state asked for while there is no window yet.
bool isAlwaysOnTop();

// Where a window of `geometry` fits in a screen's `available` area (work area
// without panels) given its frame: the same size or smaller, never larger than the
// area, never smaller than `wantedMinimum` unless the area is; inside the area.
// The window is kept fitted at start, when its screen changes and when the
// screen's area changes.
struct WindowFit {
    QRect geometry;
    QSize minimumSize;
};
WindowFit fitWindow(QRect geometry, QSize wantedMinimum, QRect available, QMargins frame);

} // namespace WindowManager
