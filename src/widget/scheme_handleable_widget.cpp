#include "widget/scheme_handleable_widget.h"

#include <QPointer>
#include <QTimer>

#include "utils/log_print.h"
#include "widget/overlay/overlay_service.h"

namespace {
struct ReceiverState {
    QPointer<SchemeHandleableWidget> receiver;
    QStringList queue;
    SchemeHandleableWidget::UrlInterceptor interceptor;
    OverlayService* overlay = nullptr;
    SchemeHandleableWidget::SetUpHook onSetUp;
    SchemeHandleableWidget::RemovedHook onRemoved;
};
ReceiverState& state()
{
    thread_local ReceiverState t_state;
    return t_state;
}
} // namespace

SchemeHandleableWidget::SchemeHandleableWidget(QObject* parent) : QObject(parent)
{
    ReceiverState& s = state();
    s.receiver = this;
    if (s.onSetUp)
        s.onSetUp([](QString link) { SchemeHandleableWidget::deliver(link); });
    // Links that came before the receiver existed.
    QTimer::singleShot(0, this, [this] { drain(); });
}

SchemeHandleableWidget::~SchemeHandleableWidget()
{
    ReceiverState& s = state();
    if (s.receiver == this)
        s.receiver = nullptr;
    if (s.onRemoved)
        s.onRemoved();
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

void SchemeHandleableWidget::setUrlInterceptor(UrlInterceptor interceptor, OverlayService* overlay)
{
    ReceiverState& s = state();
    s.interceptor = std::move(interceptor);
    s.overlay = overlay;
    if (s.receiver)
        s.receiver->drain();
}

void SchemeHandleableWidget::setHooks(SetUpHook onSetUp, RemovedHook onRemoved)
{
    ReceiverState& s = state();
    s.onSetUp = std::move(onSetUp);
    s.onRemoved = std::move(onRemoved);
}

QStringList SchemeHandleableWidget::pendingLinks() const
{
    return state().queue;
}

void SchemeHandleableWidget::drain()
{
    ReceiverState& s = state();
    if (m_busy || !s.interceptor || s.queue.isEmpty())
        return;
    m_busy = true;
    const QString link = s.queue.takeFirst();
    emit pendingLinksChanged();
    handle(link);
}

QCoro::Task<> SchemeHandleableWidget::handle(QString link)
{
    QPointer<SchemeHandleableWidget> self(this);
    UrlInterceptor interceptor = state().interceptor;
    OverlayService* overlay = state().overlay;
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
