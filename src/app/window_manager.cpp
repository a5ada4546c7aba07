/*
 * Keeps this thread's window inside its screen's work area and remembers what was asked of it
 * before it existed. The setters store the request in the thread's State and call apply(), which
 * does nothing without a window; attachWindow() calls it again, so earlier requests take effect
 * then. fit() passes the live window's figures to the pure arithmetic of fitWindow() and writes
 * the result back. ensureInitialized() has to run first on the thread, and the release step it
 * registers sets the state back to null.
 */
#include "app/window_manager.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QScreen>
#include <QTimer>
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
    QMetaObject::Connection screenArea; // the window's screen's area changes
};
thread_local State* t_state = nullptr;

State& requireState()
{
    if (!t_state)
        throw std::runtime_error("window manager is not initialised");
    return *t_state;
}

// Keeps the window inside its screen's available area (the minimum size too).
void fit(State& s)
{
    QWindow* window = s.window;
    if (!window || !window->screen())
        return;
    const WindowFit fitted = fitWindow(window->geometry(), s.minimumSize.value_or(window->minimumSize()),
                                       window->screen()->availableGeometry(), window->frameMargins());
    window->setMinimumSize(fitted.minimumSize);
    if (fitted.geometry != window->geometry())
        window->setGeometry(fitted.geometry);
}

void apply(State& s)
{
    if (!s.window)
        return;
    s.window->setFlag(Qt::WindowStaysOnTopHint, s.alwaysOnTop);
    fit(s);
    if (s.shown && !s.window->isVisible()) {
        s.window->show();
        // The frame's size is known once the window is mapped.
        QTimer::singleShot(0, s.window, [] {
            // The window as context object cancels this call only when the window itself is gone,
            // so the state is tested separately.
            if (t_state)
                fit(*t_state);
        });
    }
}

// Fitted again whenever the window moves to another screen or its screen's
// area changes (a panel appears, the resolution or scale changes).
void watchScreens(State& s)
{
    QWindow* window = s.window;
    const auto refit = [] {
        if (t_state)
            fit(*t_state);
    };
    const auto follow = [window, refit](QScreen* screen) {
        if (!t_state)
            return;
        // Without this, the screen the window has left would go on causing refits, and each move
        // would add another connection.
        QObject::disconnect(t_state->screenArea);
        if (screen)
            t_state->screenArea = QObject::connect(screen, &QScreen::availableGeometryChanged, window, refit);
        refit();
    };
    QObject::connect(window, &QWindow::screenChanged, window, follow);
    // screenChanged reports later moves only, so the present screen is connected by hand.
    follow(window->screen());
}
} // namespace

// Example: an area of 1280x720 at (0, 0) with a 30 pixel title bar leaves a room of 1280x690 at
// (0, 30). A 1400x600 window at (100, 200) with a wanted minimum of 800x700 gets the minimum
// 800x690, the size 1280x690 and the position (0, 30).
WindowFit fitWindow(QRect geometry, QSize wantedMinimum, QRect available, QMargins frame)
{
    const QRect room = available.marginsRemoved(frame);
    WindowFit fitted;
    fitted.minimumSize = wantedMinimum.boundedTo(room.size()).expandedTo(QSize(0, 0));
    const QSize size = geometry.size().boundedTo(room.size()).expandedTo(fitted.minimumSize);
    // QRect::right() is left + width - 1, hence the + 1. The qMax keeps the upper bound from
    // falling below the lower one, which qBound requires.
    const int x = qBound(room.left(), geometry.x(), qMax(room.left(), room.right() + 1 - size.width()));
    const int y = qBound(room.top(), geometry.y(), qMax(room.top(), room.bottom() + 1 - size.height()));
    fitted.geometry = QRect(QPoint(x, y), size);
    return fitted;
}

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
    if (window)
        watchScreens(s);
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
