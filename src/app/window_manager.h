#pragma once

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
void setMinimumSize(QSize size);
void setAlwaysOnTop(bool on);
// The window's state, or the state asked for while there is no window yet.
bool isAlwaysOnTop();

} // namespace WindowManager
