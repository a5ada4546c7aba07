#pragma once

#include <QList>
#include <QStringList>

#include "flows/keystore/keystore_export_context.h"

namespace onboarding_test {

// A screen for the keystore file flows that answers from a script: the picked
// file and the password sheets in order (dismissed once used up).
class ScriptedFileContext : public KeystoreFileContext {
public:
    std::optional<QString> pickedFile;
    QList<std::optional<QString>> passwords;
    QStringList toasts; // the notice keys, in order

    // A password that fails the request's check keeps the sheet open for the next.
    QCoro::Task<std::optional<QString>> askPassword(PasswordSheetRequest request) override
    {
        while (!passwords.isEmpty()) {
            const std::optional<QString> typed = passwords.takeFirst();
            if (!typed || typed->isEmpty() || !request.check || co_await request.check(*typed))
                co_return typed;
        }
        co_return std::nullopt;
    }
    void showLoading(const QString&) override {}
    QCoro::Task<> dismissLoading() override { co_return; }
    void showToast(ToastKind, OverlayNotice notice, int, bool) override { toasts.append(notice.key); }
    QCoro::Task<> pauseAppLock() override { co_return; }
    QCoro::Task<> resumeAppLock() override { co_return; }
    QCoro::Task<std::optional<QString>> pickFile(QStringList) override { co_return pickedFile; }
    void startProgram(const QString&, const QStringList&) override {}
    QCoro::Task<> delay(int) override { co_return; }
};

} // namespace onboarding_test
