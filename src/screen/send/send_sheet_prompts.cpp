#include "screen/send/send_sheet_prompts.h"

#include <QUrl>
#include <QVariantMap>

#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"
#include "widget/password_sheet/overlay_password_prompt.h"

QCoro::Task<bool> OverlaySendPrompts::confirmSummary(send_flow::SendSummary summary)
{
    const QVariant result = co_await OverlayService::instance().showBottomSheet(
        QUrl(kSummarySheet), {{QStringLiteral("from"), summary.from},
                              {QStringLiteral("to"), summary.to},
                              {QStringLiteral("amount"), summary.amount},
                              {QStringLiteral("amountUnit"), summary.amountUnit},
                              {QStringLiteral("fee"), summary.fee},
                              {QStringLiteral("feeUnit"), summary.feeUnit}});
    co_return result.typeId() == QMetaType::Bool&& result.toBool();
}

QCoro::Task<std::optional<QString>> OverlaySendPrompts::askPassword()
{
    OverlayPasswordPrompt sheet;
    PasswordSheetRequest request;
    request.deviceUnlock = true;
    request.headerCaption.clear(); // no keystore file header in a send
    co_return co_await sheet.askPassword(request);
}

void OverlaySendPrompts::showProgress(const QString& key)
{
    OverlayService::instance().showLoading(AppLocalization::tr(key), OverlayService::BlackMask);
}

QCoro::Task<> OverlaySendPrompts::showToast(send_flow::SendToast toast)
{
    OverlayService::ToastOptions options;
    options.durationMs = toast.durationMs;
    options.mask = toast.darkMask ? OverlayService::BlackMask : OverlayService::NoMask;
    options.dismissOnTap = toast.dismissOnTap;
    QString text = toast.key.isEmpty() ? QString() : AppLocalization::tr(toast.key);
    if (!toast.detail.isEmpty())
        text = text.isEmpty() ? toast.detail : text + QLatin1Char('\n') + toast.detail;
    OverlayService& overlay = OverlayService::instance();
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
    return OverlayService::instance().dismiss();
}

bool OverlaySendPrompts::isShowing() const
{
    return OverlayService::instance().visible();
}
