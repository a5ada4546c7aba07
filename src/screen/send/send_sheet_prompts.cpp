/*
 * Carries the send's questions and notices onto the window's overlay and turns what comes back
 * into plain results: a yes or no, a password or nothing. Questions suspend the send until the
 * user answers. The success toast is the exception: setSent stores its text and link beforehand,
 * showToast starts it without waiting, and dismiss then leaves it up while it is still the one on
 * screen.
 */
#include "screen/send/send_sheet_prompts.h"

#include <QUrl>
#include <QVariantMap>

#include "flows/send/send_controller.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/password_sheet/overlay_password_prompt.h"

// The summary is taken by value, so the coroutine holds its own copy while the sheet is open.
QCoro::Task<bool> OverlaySendPrompts::confirmSummary(send_flow::SendSummary summary)
{
    const QVariant result = co_await m_overlay->showBottomSheet(
        QUrl(kSummarySheet), {{QStringLiteral("from"), summary.from},
                              {QStringLiteral("to"), summary.to},
                              {QStringLiteral("amount"), summary.amount},
                              {QStringLiteral("amountUnit"), summary.amountUnit},
                              {QStringLiteral("fee"), summary.fee},
                              {QStringLiteral("feeUnit"), summary.feeUnit},
                              {QStringLiteral("earlierHash"), summary.earlierHash}});
    // Only a real bool counts as an answer. Without the type check, toBool would also turn a
    // non-empty text such as "onClose" into a yes; a sheet that yields nothing reads as a no.
    co_return result.typeId() == QMetaType::Bool&& result.toBool();
}

QCoro::Task<std::optional<QString>> OverlaySendPrompts::askPassword(send_flow::PasswordCheck check,
                                                                    QString keystoreName)
{
    OverlayPasswordPrompt sheet(*m_overlay);
    PasswordSheetRequest request;
    request.deviceUnlock = true;
    request.headerCaption.clear(); // no keystore file header in a send
    request.check = std::move(check);
    request.wrongNotice = {send_flow::SendToastKeys::passwordCheckErrorFor, keystoreName};
    co_return co_await sheet.askPassword(request);
}

void OverlaySendPrompts::showProgress(const QString& key)
{
    m_overlay->showLoading(AppLocalization::tr(key), OverlayService::BlackMask);
}

// Has to run before the success toast it describes. The values are kept after use, so they also
// apply to later successes until the next call.
void OverlaySendPrompts::setSent(QString text, std::function<QString(const QString& hash)> explorerLink)
{
    m_sentText = std::move(text);
    m_explorerLink = std::move(explorerLink);
}

QCoro::Task<> OverlaySendPrompts::showToast(send_flow::SendToast toast)
{
    // With no stored text a success takes the ordinary awaited path below.
    if (toast.kind == send_flow::SendToast::Kind::Success && !m_sentText.isEmpty()) {
        // Not awaited: it stays over the closing sheet until its time is up or the
        // user follows or taps it.
        OverlayService::ToastOptions options;
        options.durationMs = kSentToastMs;
        options.position = OverlayService::Bottom;
        // The detail of a success is used as the transaction hash. Calling an empty std::function
        // would throw, hence the test; an empty link leaves the toast without one.
        const QString link = m_explorerLink ? m_explorerLink(toast.detail) : QString();
        if (!link.isEmpty()) {
            options.linkText = AppLocalization::tr(QStringLiteral("wallet_send_view_in_explorer"));
            options.linkUrl = link;
        }
        m_overlay->showSuccess(m_sentText, options);
        m_sentShowing = true;
        co_return;
    }
    OverlayService::ToastOptions options;
    options.durationMs = toast.durationMs;
    options.mask = toast.darkMask ? OverlayService::BlackMask : OverlayService::NoMask;
    options.dismissOnTap = toast.dismissOnTap;
    const QString text = AppLocalization::noticeText(toast.key, toast.detail);
    OverlayService& overlay = *m_overlay;
    switch (toast.kind) {
    case send_flow::SendToast::Kind::Success:
        co_await overlay.showSuccess(text, options);
        break;
    case send_flow::SendToast::Kind::Error:
        co_await overlay.showError(text, options);
        break;
    case send_flow::SendToast::Kind::Info:
        co_await overlay.showInfo(text, options);
        break;
    }
}

QCoro::Task<> OverlaySendPrompts::dismiss()
{
    // The sent toast goes by itself (its time, a tap, its link).
    const OverlayService& overlay = *m_overlay;
    // The flag stays set after the toast has gone, so the overlay is also asked what it shows now;
    // a loading overlay or an error is still dismissed. The lambda captures nothing because its
    // coroutine could outlive the closure.
    if (m_sentShowing && overlay.visible() && overlay.kind() == OverlayService::Success &&
        overlay.text() == m_sentText)
        return []() -> QCoro::Task<> { co_return; }();
    return m_overlay->dismiss();
}

// Stays true after dismiss() while the sent toast is left up.
bool OverlaySendPrompts::isShowing() const
{
    return m_overlay->visible();
}
