/*
 * Serves the keystore file flows by delegation: passwords go to the given sheet, loading overlays
 * to the overlay service, and toasts, picker, app lock and program starts to an inner
 * AppFilePickContext. That inner object uses the same overlays and app lock, so all flows share
 * one pause count.
 */
#include "widget/file_drop/keystore_export_app_context.h"

#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"

QCoro::Task<std::optional<QString>> AppKeystoreFileContext::askPassword(PasswordSheetRequest request)
{
    // Passes on the sheet's own task rather than starting a coroutine here, so the caller awaits
    // the sheet directly.
    return m_passwordSheet.askPassword(std::move(request));
}

void AppKeystoreFileContext::showLoading(const QString& message)
{
    m_overlay.showLoading(AppLocalization::tr(message), OverlayService::BlackMask);
}

void AppKeystoreFileContext::showLoadingProgress(const QString& message, qsizetype done, qsizetype total)
{
    QString count = AppLocalization::tr(QStringLiteral("keystore_files_progress"));
    // Both placeholders are filled by name, so a translation may order them freely: with 3 and 12,
    // "{done}/{total}" becomes "3/12".
    count.replace(QStringLiteral("{done}"), QString::number(done));
    count.replace(QStringLiteral("{total}"), QString::number(total));
    m_overlay.showLoading(AppLocalization::tr(message) + QLatin1Char('\n') + count,
                          OverlayService::BlackMask);
}

QCoro::Task<> AppKeystoreFileContext::dismissLoading()
{
    // The caller gets the dismissal's task and can wait for it before showing something else.
    return m_overlay.dismiss();
}

void AppKeystoreFileContext::showToast(ToastKind kind, OverlayNotice notice, int durationMs, bool masked)
{
    m_window.showToast(kind, std::move(notice), durationMs, masked);
}

QCoro::Task<> AppKeystoreFileContext::pauseAppLock()
{
    return m_window.pauseAppLock();
}

QCoro::Task<> AppKeystoreFileContext::resumeAppLock()
{
    return m_window.resumeAppLock();
}

QCoro::Task<std::optional<QString>> AppKeystoreFileContext::pickFile(QStringList extensions)
{
    return m_window.pickFile(std::move(extensions));
}

void AppKeystoreFileContext::startProgram(const QString& program, const QStringList& arguments)
{
    m_window.startProgram(program, arguments);
}
