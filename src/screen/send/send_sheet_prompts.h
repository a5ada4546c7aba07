#pragma once

#include "flows/send/send_prompts.h"

// The send process's sheets and overlay on the window: the summary sheet
// (GasDisplayBottomWidget.qml), the password sheet with device unlock allowed,
// and the overlay's loading overlay and toasts, with texts from the catalogs.
class OverlaySendPrompts : public send_flow::SummaryPrompt,
                           public send_flow::PasswordPrompt,
                           public send_flow::SendOverlay {
public:
    static inline const QString kSummarySheet =
        QStringLiteral("qrc:/qml/screen/send/GasDisplayBottomWidget.qml");

    QCoro::Task<bool> confirmSummary(send_flow::SendSummary summary) override;
    QCoro::Task<std::optional<QString>> askPassword() override;
    void showProgress(const QString& key) override;
    QCoro::Task<> showToast(send_flow::SendToast toast) override;
    QCoro::Task<> dismiss() override;
    bool isShowing() const override;
};
