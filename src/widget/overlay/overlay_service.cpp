/*
 * Keeps the state of the one loading overlay or toast, and separately a list of open sheets and
 * dialogs. Both hand their end to the waiting coroutine through a PendingResult: replaceOverlay()
 * and hideOverlay() finish the overlay's, close() finishes a request's. The window learns of
 * changes through signals and reports taps, links and closings back by calls. A generation
 * counter, raised on each overlay change, tells an old toast's timer that its toast has gone.
 */
#include "widget/overlay/overlay_service.h"

#include <chrono>

#include <QTimer>

#include <QCoro/QCoroTimer>

#include "widget/overlay/pending_result.h"

// The new state is complete and announced before the previous waiter is finished, so whoever that
// wakes sees the new overlay. The link is cleared here, so a caller that wants one sets it
// afterwards.
QPointer<PendingResult> OverlayService::replaceOverlay(Kind kind, const QString& text, MaskType mask,
                                                       bool dismissOnTap, Position position)
{
    QPointer<PendingResult> previous = m_current;
    ++m_generation;
    m_current = new PendingResult(this);
    m_visible = true;
    m_kind = kind;
    m_text = text;
    m_mask = mask;
    m_dismissOnTap = dismissOnTap;
    m_position = position;
    m_linkText.clear();
    m_linkUrl.clear();
    emit overlayChanged();
    if (previous)
        previous->finish({});
    return m_current;
}

// Only the visible flag changes: kind, text and mask keep their values, so readers must check
// visible() as well.
void OverlayService::hideOverlay()
{
    if (!m_visible)
        return;
    ++m_generation;
    m_visible = false;
    emit overlayChanged();
    if (m_current)
        m_current->finish({});
    m_current = nullptr;
}

void OverlayService::showLoading(const QString& status, MaskType mask)
{
    replaceOverlay(Loading, status, mask, false, Center);
}

// Waits for the fade only if something was showing; otherwise it completes at once.
QCoro::Task<> OverlayService::dismiss()
{
    const bool wasVisible = m_visible;
    hideOverlay();
    if (wasVisible)
        co_await QCoro::sleepFor(std::chrono::milliseconds(kFadeMs));
}

// `text` is a reference and is read only before the co_await; after that the caller's string may
// be gone.
QCoro::Task<> OverlayService::showTimed(Kind kind, const QString& text, ToastOptions options)
{
    QPointer<PendingResult> pending =
        replaceOverlay(kind, text, options.mask, options.dismissOnTap, options.position);
    if (!options.linkUrl.isEmpty()) {
        m_linkText = options.linkText;
        m_linkUrl = options.linkUrl;
        emit overlayChanged();
    }
    // Taken after replaceOverlay() has raised the counter. If this toast is number 5 and another
    // overlay makes it 6, the timer of 5 finds a mismatch and leaves the newer overlay alone.
    const quint64 generation = m_generation;
    QTimer::singleShot(qMax(0, options.durationMs), this, [this, generation] {
        if (generation == m_generation)
            hideOverlay();
    });
    co_await awaitResult(pending);
}

OverlayService::ToastOptions OverlayService::shortToast()
{
    ToastOptions options;
    options.durationMs = 1000;
    return options;
}

QCoro::Task<> OverlayService::showToast(const QString& text)
{
    return showToast(text, ToastOptions());
}
QCoro::Task<> OverlayService::showSuccess(const QString& text)
{
    return showSuccess(text, shortToast());
}
QCoro::Task<> OverlayService::showError(const QString& text)
{
    return showError(text, shortToast());
}
QCoro::Task<> OverlayService::showInfo(const QString& text)
{
    return showInfo(text, shortToast());
}

QCoro::Task<> OverlayService::showToast(const QString& text, ToastOptions options)
{
    return showTimed(Toast, text, options);
}
QCoro::Task<> OverlayService::showSuccess(const QString& text, ToastOptions options)
{
    return showTimed(Success, text, options);
}
QCoro::Task<> OverlayService::showError(const QString& text, ToastOptions options)
{
    return showTimed(Error, text, options);
}
QCoro::Task<> OverlayService::showInfo(const QString& text, ToastOptions options)
{
    return showTimed(Info, text, options);
}

void OverlayService::activateLink()
{
    if (!m_visible || m_linkUrl.isEmpty())
        return;
    // Copied first, because a handler run by hideOverlay() may show another overlay, which clears
    // m_linkUrl.
    const QString url = m_linkUrl;
    hideOverlay();
    emit linkActivated(url);
}

void OverlayService::tapOverlay()
{
    if (m_visible && m_kind != Loading && m_dismissOnTap)
        hideOverlay();
}

// The request is recorded before the signal goes out, so a host may call close() from inside its
// handler; awaitResult() then finds the answer already there. The reference parameters must not be
// used after the wait begins, since the kind passed by the callers below is a temporary.
QCoro::Task<QVariant> OverlayService::request(const QString& kind, const QUrl& content,
                                              const QVariantMap& properties, const QVariantMap& options)
{
    const int id = m_nextId++;
    QPointer<PendingResult> pending = new PendingResult(this);
    m_requests.append({id, pending});
    if (kind == QLatin1String("sheet"))
        m_sheets.insert(id, content);
    emit sheetRequested(id, kind, content, properties, options);
    co_return co_await awaitResult(pending);
}

QCoro::Task<QVariant> OverlayService::showBottomSheet(const QUrl& content, const QVariantMap& properties)
{
    return request(QStringLiteral("sheet"), content, properties, {});
}

QCoro::Task<QVariant> OverlayService::showDialog(const QUrl& content, const QVariantMap& properties,
                                                 const QVariantMap& options)
{
    return request(QStringLiteral("dialog"), content, properties, options);
}

// An id that is unknown or already closed does nothing. The entry is taken out before sheetClosed
// is emitted, so handlers no longer see it as open and a repeated close() cannot answer twice.
void OverlayService::close(int id, const QVariant& result)
{
    for (qsizetype i = 0; i < m_requests.size(); ++i) {
        if (m_requests[i].first != id)
            continue;
        QPointer<PendingResult> pending = m_requests.takeAt(i).second;
        // Has no effect for a dialog, which was never entered here.
        m_sheets.remove(id);
        emit sheetClosed(id);
        if (pending)
            pending->finish(result);
        return;
    }
}

QList<int> OverlayService::openRequests() const
{
    QList<int> ids;
    for (const auto& request : m_requests)
        ids.append(request.first);
    return ids;
}
