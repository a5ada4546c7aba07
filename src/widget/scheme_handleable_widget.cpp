#include "widget/scheme_handleable_widget.h"

#include <QPointer>
#include <QTimer>

#include "utils/log_print.h"
#include "widget/overlay/overlay_service.h"
#include "widget/widget_services.h"

namespace {
struct ReceiverState {
    QPointer<SchemeHandleableWidget> receiver;
    QStringList queue;
};
ReceiverState& state()
{
    thread_local ReceiverState t_state;
    return t_state;
}
} // namespace

SchemeHandleableWidget::SchemeHandleableWidget(QObject* parent) : QObject(parent)
{
    state().receiver = this;
}

SchemeHandleableWidget::SchemeHandleableWidget(DeepLinkServices services, QObject* parent)
    : SchemeHandleableWidget(parent)
{
    m_services = std::move(services);
    begin();
}

void SchemeHandleableWidget::classBegin()
{
    if (auto services = WidgetServices::make(this, &WidgetServices::deepLinks))
        m_services = std::move(*services);
    begin();
}

void SchemeHandleableWidget::begin()
{
    if (m_services.onSetUp)
        m_services.onSetUp([](QString link) { SchemeHandleableWidget::deliver(link); });
    // Links that came before the receiver existed.
    QTimer::singleShot(0, this, [this] { drain(); });
}

SchemeHandleableWidget::~SchemeHandleableWidget()
{
    ReceiverState& s = state();
    if (s.receiver == this)
        s.receiver = nullptr;
    if (m_services.onRemoved)
        m_services.onRemoved();
}

SchemeHandleableWidget* SchemeHandleableWidget::current()
{
    return state().receiver.data();
}

void SchemeHandleableWidget::deliver(const QString& link)
{
    if (link.isEmpty())
        return;
    ReceiverState& s = state();
    s.queue.append(link);
    if (s.receiver) {
        emit s.receiver->pendingLinksChanged();
        s.receiver->drain();
    }
}

QStringList SchemeHandleableWidget::pendingLinks() const
{
    return state().queue;
}

void SchemeHandleableWidget::drain()
{
    ReceiverState& s = state();
    if (m_busy || !m_services.interceptor || s.queue.isEmpty())
        return;
    m_busy = true;
    const QString link = s.queue.takeFirst();
    emit pendingLinksChanged();
    handle(link);
}

QCoro::Task<> SchemeHandleableWidget::handle(QString link)
{
    QPointer<SchemeHandleableWidget> self(this);
    // Copies: the receiver may go while the link runs.
    const auto interceptor = m_services.interceptor;
    OverlayService* overlay = m_services.overlay;
    QString error;
    bool intercepted = false;
    try {
        intercepted = co_await interceptor(link);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (error.isNull()) {
        emit linkHandled(link, intercepted);
    } else {
        logPrint(QStringLiteral("[SchemeHandleableWidget] ") + error);
        emit linkFailed(link, error);
        if (overlay)
            co_await overlay->showError(error);
        if (!self)
            co_return;
    }
    m_busy = false;
    drain();
}
