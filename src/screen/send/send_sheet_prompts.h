#pragma once

#include <functional>

#include "flows/send/send_prompts.h"

class OverlayService;

// The send process's sheets and overlay on the window: the summary sheet
// (GasDisplayBottomWidget.qml), the password sheet with device unlock allowed,
// and the overlay's loading overlay and toasts, with texts from the catalogs.
class OverlaySendPrompts : public send_flow::SummaryPrompt,
                           public send_flow::PasswordPrompt,
                           public send_flow::SendOverlay {
public:
    static inline const QString kSummarySheet =
        QStringLiteral("qrc:/qml/screen/send/GasDisplayBottomWidget.qml");

    // `overlay`: the window's overlays, which outlive the prompts.
    explicit OverlaySendPrompts(OverlayService* overlay) : m_overlay(overlay) {}

    QCoro::Task<bool> confirmSummary(send_flow::SendSummary summary) override;
    QCoro::Task<std::optional<QString>> askPassword(send_flow::PasswordCheck check,
                                                    QString keystoreName) override;
    void showProgress(const QString& key) override;
    QCoro::Task<> showToast(send_flow::SendToast toast) override;
    QCoro::Task<> dismiss() override;
    bool isShowing() const override;

    // The success toast of the next send: "Sent 1.5 RUV" and a link to the
    // transaction in the explorer (made of its hash), at the bottom, for long
    // enough to follow it; the send sheet may close under it.
    void setSent(QString text, std::function<QString(const QString& hash)> explorerLink);

    static constexpr int kSentToastMs = 8000;

private:
    OverlayService* m_overlay;
    QString m_sentText;
    std::function<QString(const QString&)> m_explorerLink;
    bool m_sentShowing = false;
};
