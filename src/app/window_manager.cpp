#include "app/window_manager.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QWindow>

#include "app/engine_context.h"

namespace WindowManager {
namespace {

struct State {
    std::unique_ptr<QQmlApplicationEngine> engine;
    QPointer<QWindow> window;
    std::optional<QSize> minimumSize;
    bool alwaysOnTop = false;
    bool shown = false;
};
thread_local State* t_state = nullptr;

State& requireState()
{
    if (!t_state)
        throw std::runtime_error("window manager is not initialised");
    return *t_state;
}

void apply(State& s)
{
    if (!s.window)
        return;
    if (s.minimumSize)
        s.window->setMinimumSize(*s.minimumSize);
    s.window->setFlag(Qt::WindowStaysOnTopHint, s.alwaysOnTop);
    if (s.shown && !s.window->isVisible())
        s.window->show();
}
} // namespace

void ensureInitialized()
{
    if (t_state)
        return;
    t_state = new State;
    t_state->engine = std::make_unique<QQmlApplicationEngine>();
    EngineContext::addReleaseStep([] {
        delete t_state; // the engine deletes the window it made
        t_state = nullptr;
    });
}

bool isInitialized()
{
    return t_state != nullptr;
}

QQmlApplicationEngine* qmlEngine()
{
    return t_state ? t_state->engine.get() : nullptr;
}

void attachWindow(QWindow* window)
{
    State& s = requireState();
    s.window = window;
    apply(s);
}

QWindow* window()
{
    return t_state ? t_state->window.data() : nullptr;
}

void show()
{
    State& s = requireState();
    s.shown = true;
    apply(s);
}

void focus()
{
    State& s = requireState();
    if (s.window)
        s.window->requestActivate();
}

void setMinimumSize(QSize size)
{
    State& s = requireState();
    s.minimumSize = size;
    apply(s);
}

void setAlwaysOnTop(bool on)
{
    State& s = requireState();
    s.alwaysOnTop = on;
    apply(s);
}

bool isAlwaysOnTop()
{
    State& s = requireState();
    if (s.window)
        s.alwaysOnTop = s.window->flags().testFlag(Qt::WindowStaysOnTopHint);
    return s.alwaysOnTop;
}

} // namespace WindowManager
