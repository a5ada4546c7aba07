#include "widget/navigator/desktop_back_keys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include "widget/navigator/app_navigator.h"
#include "widget/overlay/overlay_service.h"

namespace {

Qt::KeyboardModifiers modifiersOf(const QKeyEvent& event)
{
    return event.modifiers() & ~Qt::KeypadModifier;
}

bool isAltLeft(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Left && modifiersOf(event) == Qt::AltModifier;
}

// Ctrl+Q, also where the platform's key scheme binds no Quit sequence.
bool isQuit(const QKeyEvent& event)
{
    return event.matches(QKeySequence::Quit) ||
           (event.key() == Qt::Key_Q && modifiersOf(event) == Qt::ControlModifier);
}

// The screen on top of the window's navigator (Main.qml's "navigator").
QQuickItem* currentScreen(const QQuickWindow& window)
{
    auto* stack = window.property("navigator").value<QQuickItem*>();
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
}

} // namespace

DesktopBackKeys::DesktopBackKeys(QQuickWindow& window, AppNavigator& navigator, OverlayService& overlay)
    : QObject(&window), m_window(window), m_navigator(navigator), m_overlay(overlay)
{
    // On the application, so that the keys and buttons come here before any
    // filter of the window's own (the popups' overlay filters presses there).
    qGuiApp->installEventFilter(this);
}

bool DesktopBackKeys::inputBlocked() const
{
    return m_overlay.visible() && m_overlay.maskType() != OverlayService::NoMask;
}

bool DesktopBackKeys::popupOpen() const
{
    // Open popups (sheets, dialogs, menus, the lock) show their items in the
    // window's overlay layer.
    for (QQuickItem* layer : m_window.contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem* item : layer->childItems())
            if (item->isVisible() && item->inherits("QQuickPopupItem"))
                return true;
    }
    return false;
}

void DesktopBackKeys::goBack()
{
    if (inputBlocked())
        return;
    if (popupOpen()) {
        // The top popup has the focus: it takes Escape as it would from the keyboard.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_window, &press);
        QCoreApplication::sendEvent(&m_window, &release);
        return;
    }
    if (m_navigator.currentRoute() == QLatin1String("/wallet_main"))
        return;
    if (QQuickItem* screen = currentScreen(m_window);
        screen && screen->metaObject()->indexOfMethod("navigateBack()") >= 0) {
        QVariant wentBack;
        QMetaObject::invokeMethod(screen, "navigateBack", Q_RETURN_ARG(QVariant, wentBack));
        if (wentBack.toBool())
            return;
    }
    m_navigator.pop();
}

bool DesktopBackKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isQuit(*key)) {
            m_window.close();
            return true;
        }
        if (isAltLeft(*key)) {
            goBack();
            return true;
        }
        // Escape goes on to the focused popup, unless the overlay blocks input.
        return key->key() == Qt::Key_Escape && inputBlocked();
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::BackButton)
            return false;
        if (event->type() == QEvent::MouseButtonPress)
            goBack();
        return true;
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent*>(event)->button() == Qt::BackButton;
    default:
        return false;
    }
}
