/*
 * Follows a screen from creation to closing: QML sets the properties, componentComplete() turns on
 * application state tracking and layout, and the destructor clears a loading overlay. A return to
 * the foreground passes through didChangeAppLifecycleState() to onResume(), which queues a coin
 * list reload and tells the screen. Size changes pass through the setters to updateLayout(), which
 * does nothing until the component is complete and both dimensions are positive.
 */
#include "widget/lifecycle_state.h"

#include <cmath>

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include "utils/log_print.h"
#include "utils/platform.h"
#include "widget/first_frame/first_frame_gate.h"
#include "widget/overlay/overlay_service.h"
#include "widget/widget_services.h"

namespace {
QString lifecycleName(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return QStringLiteral("resumed");
    case Qt::ApplicationInactive:
        return QStringLiteral("inactive");
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        return QStringLiteral("paused");
    }
    // Reached only by a state value outside the four cases above.
    return QStringLiteral("detached");
}

// A plain function, not a capturing lambda: the coroutine outlives the caller.
QCoro::Task<> runReload(LifecycleState::Reloader reloader)
{
    // Network work comes after the window's first frame.
    co_await FirstFrameGate::passed();
    // reloadData() drops the task without awaiting it, so an exception not caught here would reach
    // nobody.
    try {
        co_await reloader();
    } catch (const std::exception& e) {
        printLine(QStringLiteral("Unhandled failure of the coin list reload: ") +
                  QString::fromUtf8(e.what()));
    }
}

QString number(qreal value)
{
    return QString::number(value, 'f', 1);
}
} // namespace

bool LifecycleState::needLandscapeLayout(qreal width, qreal height, qreal applyingLandscapeWidth)
{
    if (std::isnan(width) || std::isnan(height) || std::isnan(applyingLandscapeWidth))
        return false;
    const qreal ratio = width / height;
    // Zero by zero gives NaN and is turned down here. A positive width over zero height gives
    // infinity and would pass the ratio test, but updateLayout() doesn't call with a zero height.
    if (std::isnan(ratio))
        return false;
    // Both limits are inclusive: with a limit of 480, a 480 by 640 view has ratio 0.75 and counts
    // as landscape, while 900 by 1300 is wide enough but fails at about 0.69.
    return width >= applyingLandscapeWidth && ratio >= 0.75;
}

LifecycleState::LifecycleState(QObject* parent) : QObject(parent) {}

void LifecycleState::classBegin()
{
    // Without services for this object, m_services stays empty: reloads do nothing and no overlay
    // is dismissed.
    const WidgetServices* services = WidgetServices::forObject(this);
    if (services && services->lifecycle)
        m_services = services->lifecycle();
}

LifecycleState::~LifecycleState()
{
    // An object destroyed before componentComplete() never logged an opening, so it logs no
    // closing and leaves the overlay alone.
    if (!m_complete)
        return;
    logPrint(QStringLiteral("[") + m_screenType + QStringLiteral("] dispose"));
    OverlayService* overlay = m_services.overlay;
    if (overlay && overlay->isLoadingShowing())
        overlay->dismiss();
}

void LifecycleState::componentComplete()
{
    // Must be set before the updateLayout() call below, which returns early without it. Until then
    // the setters store their values but decide no layout.
    m_complete = true;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { didChangeAppLifecycleState(lifecycleName(state)); });
    logPrint(QStringLiteral("[") + m_screenType + QStringLiteral("] initState"));
    if (!kIsPhone)
        reloadData();
    updateLayout();
}

void LifecycleState::didChangeAppLifecycleState(const QString& state)
{
    logPrint(QStringLiteral("[") + m_screenType + QStringLiteral("] didChangeAppLifecycleState : ") + state);
    if (state == QStringLiteral("resumed"))
        onResume();
}

void LifecycleState::onResume()
{
    // This only queues the reload, so directly connected handlers of resumed() run before the
    // reloader itself is called.
    reloadData();
    emit resumed();
}

// Runs right after the current event; a failure ends only that reload.
void LifecycleState::reloadData()
{
    if (!m_services.reloadCoinList)
        return;
    // The lambda captures a copy of the reloader and not this, so the reload still runs if the
    // screen closes before the timer fires.
    QTimer::singleShot(0, [reloader = m_services.reloadCoinList] { runReload(reloader); });
}

void LifecycleState::setScreenType(const QString& type)
{
    if (type == m_screenType)
        return;
    m_screenType = type;
    emit screenTypeChanged();
}

void LifecycleState::setApplyingLandscapeWidth(qreal width)
{
    if (width == m_landscapeWidth)
        return;
    m_landscapeWidth = width;
    // Emitted before the layout is decided, so a handler of this signal still sees the previous
    // value of landscape.
    emit layoutChanged();
    updateLayout();
}

void LifecycleState::setViewWidth(qreal width)
{
    if (width == m_width)
        return;
    m_width = width;
    emit layoutChanged();
    updateLayout();
}

void LifecycleState::setViewHeight(qreal height)
{
    if (height == m_height)
        return;
    m_height = height;
    emit layoutChanged();
    updateLayout();
}

void LifecycleState::updateLayout()
{
    if (!m_complete || m_width <= 0 || m_height <= 0)
        return;
    // Used for the log alone and separate from the layout choice: a 600 by 700 view is portrait
    // here, yet its ratio of about 0.86 gives the landscape layout. A square view counts as
    // portrait.
    const Orientation orientation = m_width > m_height ? Orientation::Landscape : Orientation::Portrait;
    // The empty optional differs from both orientations, so the first usable size is logged too.
    if (orientation != m_lastOrientation) {
        m_lastOrientation = orientation;
        // Desktops have no status bar: its height is 0 here.
        const QString name =
            orientation == Orientation::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
        logPrint(QStringLiteral("deviceOrientation[Orientation.") + name +
                 QStringLiteral("] statusBar height : 0.0"));
    }
    logPrint(QStringLiteral("[") + m_screenType + QStringLiteral("$_") + m_screenType +
             QStringLiteral("State] display information => size : Size(") + number(m_width) +
             QStringLiteral(", ") + number(m_height) + QStringLiteral(") ratio : ") +
             QString::number(m_width / m_height));
    const bool landscape = needLandscapeLayout(m_width, m_height, m_landscapeWidth);
    if (landscape != m_landscape) {
        m_landscape = landscape;
        emit landscapeChanged();
    }
}
