/*
 * Holds back start-up work until the window has drawn, using one shared gate object per thread.
 * hold() must come before openAfterFirstFrame(), which does nothing without a closed gate.
 */
#include "widget/first_frame/first_frame_gate.h"
#include "widget/first_frame/first_frame_gate_p.h"

#include <memory>

#include <QQuickWindow>
#include <QTimer>

#include <QCoro/QCoroSignal>

namespace FirstFrameGate {

namespace {
thread_local std::shared_ptr<Gate> t_gate;
} // namespace

void hold()
{
    // Keeps a gate that is still closed, since replacing it would leave its waiters on an object
    // that open() no longer reaches.
    if (t_gate && !t_gate->isOpen)
        return;
    t_gate = std::make_shared<Gate>();
}

void openAfterFirstFrame(QQuickWindow* window)
{
    const std::shared_ptr<Gate> gate = t_gate;
    if (!gate || gate->isOpen)
        return;
    if (!window) {
        gate->open();
        return;
    }
    // Whichever of frame, destruction or time limit comes first opens the gate; the later ones
    // find it open and do nothing.
    QObject::connect(window, &QQuickWindow::frameSwapped, gate.get(), &Gate::open, Qt::SingleShotConnection);
    QObject::connect(window, &QObject::destroyed, gate.get(), &Gate::open, Qt::SingleShotConnection);
    QTimer::singleShot(kLimitMs, gate.get(), &Gate::open);
}

void open()
{
    if (t_gate)
        t_gate->open();
}

bool isOpen()
{
    return !t_gate || t_gate->isOpen;
}

QCoro::Task<> passed()
{
    // The gate is kept alive while waited for, even if a new hold() replaces it.
    const std::shared_ptr<Gate> gate = t_gate;
    if (!gate || gate->isOpen)
        co_return;
    co_await qCoro(gate.get(), &Gate::opened);
}

} // namespace FirstFrameGate
