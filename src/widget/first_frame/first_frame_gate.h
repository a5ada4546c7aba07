#pragma once

#include <QCoro/QCoroTask>

class QQuickWindow;

// Work that should not delay the window's first picture (opening databases, network
// requests, the headless engine) awaits this gate. The gate is open unless the start-up
// holds it: hold() before the window loads, then openAfterFirstFrame(window) once it
// is made. It opens when that window has shown its first frame, or after
// kLimitMs in any case (a window that is never exposed renders nothing), or at once
// when there is no window. Per engine (thread).
namespace FirstFrameGate {

constexpr int kLimitMs = 1000;

void hold();
void openAfterFirstFrame(QQuickWindow* window);
void open();
bool isOpen();

// Finishes at once while the gate is open, else when it opens.
QCoro::Task<> passed();

} // namespace FirstFrameGate
