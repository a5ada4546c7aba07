/*
 * Carries an external-interface flow's questions and status messages to the window's overlay
 * service. The asking methods are coroutines that stay suspended until their sheet answers, while
 * the waiting and error calls return without waiting.
 */
#include "widget/ext_consent/overlay_ext_prompts.h"

#include "widget/edit_sheets/edit_sheet_models.h"
#include "widget/ext_consent/consent_sheet_model.h"
#include "widget/keystore_selector/keystore_selector_model.h"
#include "widget/overlay/overlay_service.h"
#include "widget/password_sheet/overlay_password_prompt.h"

QCoro::Task<std::optional<ruv_keystore::Keystore>> OverlayExtPrompts::selectKeystore()
{
    co_return co_await KeystoreSelectorModel::open(m_overlay);
}

QCoro::Task<std::optional<QString>> OverlayExtPrompts::askPassword()
{
    // The sheet and the request live in the coroutine's frame, so both stay valid while the
    // co_await is pending.
    OverlayPasswordPrompt sheet(m_overlay);
    PasswordSheetRequest request;
    request.deviceUnlock = true;
    request.headerCaption.clear(); // no keystore file here
    co_return co_await sheet.askPassword(request);
}

QCoro::Task<std::optional<QString>> OverlayExtPrompts::askAmount(double initial, int fractionDigits,
                                                                 const QString& symbol)
{
    co_return co_await AmountEditModel::open(m_overlay, initial, fractionDigits, symbol);
}

QCoro::Task<bool> OverlayExtPrompts::askConsent(const extinterface::ConsentRequest& request)
{
    co_return co_await ConsentSheetModel::open(m_overlay, request);
}

void OverlayExtPrompts::showWaiting(const QString& status)
{
    m_overlay.showLoading(status, OverlayService::BlackMask);
}

void OverlayExtPrompts::hideWaiting()
{
    OverlayService& overlay = m_overlay;
    // The check makes a hide without a loading overlay, or a second one, do nothing. The dismissal
    // is not awaited.
    if (overlay.isLoadingShowing())
        overlay.dismiss();
}

void OverlayExtPrompts::showError(const QString& text, int durationMs)
{
    OverlayService::ToastOptions options;
    options.durationMs = durationMs;
    m_overlay.showError(text, options);
}

extinterface::ExtInterfacePrompts OverlayExtPrompts::all()
{
    // One object fills all five roles, so the result is usable only while this object lives.
    return {this, this, this, this, this};
}
