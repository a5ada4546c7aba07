#pragma once

#include "flows/keystore/keystore_export_context.h"
#include "widget/file_drop/app_file_pick_context.h"

// KeystoreFileContext on the window: the loading overlay, toasts, picker and app
// lock of the window's overlays, and the password sheet given to it.
class AppKeystoreFileContext : public KeystoreFileContext {
public:
    // `passwordSheet`, the window's overlays and the engine's app lock must
    // outlive this context.
    AppKeystoreFileContext(PasswordPrompt& passwordSheet, OverlayService& overlay, AppLockController& appLock)
        : m_passwordSheet(passwordSheet), m_overlay(overlay), m_window(overlay, appLock)
    {
    }

    QCoro::Task<std::optional<QString>> askPassword(PasswordSheetRequest request) override;
    void showLoading(const QString& message) override;
    QCoro::Task<> dismissLoading() override;
    void showLoadingProgress(const QString& message, qsizetype done, qsizetype total) override;
    void showToast(ToastKind kind, OverlayNotice notice, int durationMs, bool masked) override;
    QCoro::Task<> pauseAppLock() override;
    QCoro::Task<> resumeAppLock() override;
    QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) override;
    void startProgram(const QString& program, const QStringList& arguments) override;

private:
    PasswordPrompt& m_passwordSheet;
    OverlayService& m_overlay;
    AppFilePickContext m_window;
};
