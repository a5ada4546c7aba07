/*
 * Runs deep links one at a time, in order of arrival, through the interceptor. deliver appends to
 * a queue and prods the receiver; drain takes the oldest link and starts handle, which calls drain
 * again once that link is done. Refused links are only counted, and tellRefused turns the count
 * into a notice. The queue and the count live outside the receiver, so they can fill before it
 * exists and outlast it.
 */
#include "widget/scheme_handleable_widget.h"

#include <QPointer>
#include <QTimer>

#include "database/local_store_db.h"
#include "utils/log_excerpt.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/widget_services.h"

namespace {
struct ReceiverState {
    QPointer<SchemeHandleableWidget> receiver;
    QStringList queue;
    // Links refused and not yet told.
    int refused = 0;
};
ReceiverState& state()
{
    // One state per thread: a link delivered on another thread would wait in a queue that this
    // receiver never looks at.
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
    // The callback holds no pointer to this receiver, so a call after its destruction still works
    // and just queues the link.
    if (m_services.onSetUp)
        m_services.onSetUp([](QString link) { SchemeHandleableWidget::deliver(link); });
    // Links that came before the receiver existed, and refusals not yet told.
    QTimer::singleShot(0, this, [this] {
        // This runs from the event loop, after the constructor has returned, so slots connected
        // right after construction also hear of the waiting links.
        drain();
        tellRefused();
    });
}

SchemeHandleableWidget::~SchemeHandleableWidget()
{
    ReceiverState& s = state();
    // A newer receiver may have taken the slot already, and its entry must stay.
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
    // The link being handled has already left the queue and does not count towards the limit.
    if (s.queue.size() >= LocalStoreDb::maxPendingLinks) {
        logPrint(QStringLiteral("[SchemeHandleableWidget] too many links waiting: ") + logExcerpt(link));
        refuse(1);
        return;
    }
    s.queue.append(link);
    if (s.receiver) {
        emit s.receiver->pendingLinksChanged();
        s.receiver->drain();
    }
}

void SchemeHandleableWidget::refuse(int count)
{
    if (count <= 0)
        return;
    ReceiverState& s = state();
    s.refused += count;
    if (s.receiver)
        s.receiver->tellRefused();
}

// One notice at a time: refusals that come while it shows are told after it.
void SchemeHandleableWidget::tellRefused()
{
    ReceiverState& s = state();
    if (m_telling || s.refused == 0)
        return;
    // Taking and zeroing the count together lets later refusals add up for the next notice: three
    // that come while one shows are told as linksRefused(3).
    const int count = std::exchange(s.refused, 0);
    emit linksRefused(count);
    if (!m_services.overlay)
        return;
    m_telling = true;
    // The lambda captures nothing and takes parameters instead: those are copied into the
    // coroutine, whereas captures would die with the temporary lambda while showInfo is still
    // awaited.
    [](QPointer<SchemeHandleableWidget> self, OverlayService* overlay) -> QCoro::Task<> {
        co_await overlay->showInfo(AppLocalization::tr(QStringLiteral("links_refused_too_many")));
        if (!self)
            co_return;
        self->m_telling = false;
        self->tellRefused();
    }(this, m_services.overlay);
}

QStringList SchemeHandleableWidget::pendingLinks() const
{
    return state().queue;
}

void SchemeHandleableWidget::drain()
{
    ReceiverState& s = state();
    // Without an interceptor the link stays queued rather than being lost. m_busy keeps a second
    // link from starting until handle has finished the first.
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
    // A null string means that nothing was thrown. An exception with an empty message gives an
    // empty but non-null string, so it still counts as a failure.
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
    // Reached only after showError has completed, so the next link does not start while the error
    // is awaited.
    m_busy = false;
    drain();
}
