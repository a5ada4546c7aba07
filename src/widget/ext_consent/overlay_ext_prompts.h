#pragma once

#include "extinterface/ext_prompts.h"

class OverlayService;

// The external-interface flows' prompts on the window's overlays: the keystore
// selector, the password sheet (device unlock allowed), the amount sheet, the
// consent sheet and the loading and error overlays.
class OverlayExtPrompts : public extinterface::KeystoreChoicePrompt,
                          public extinterface::PasswordPrompt,
                          public extinterface::AmountPrompt,
                          public extinterface::ConsentPrompt,
                          public extinterface::ProgressOverlay {
public:
    // `overlay`: the window's overlays, which outlive the prompts.
    explicit OverlayExtPrompts(OverlayService& overlay) : m_overlay(overlay) {}

    QCoro::Task<std::optional<ruv_keystore::Keystore>> selectKeystore() override;
    QCoro::Task<std::optional<QString>> askPassword() override;
    QCoro::Task<std::optional<QString>> askAmount(double initial, int fractionDigits,
                                                  const QString& symbol) override;
    QCoro::Task<bool> askConsent(const extinterface::ConsentRequest& request) override;
    void showWaiting(const QString& status) override;
    void hideWaiting() override;
    void showError(const QString& text, int durationMs) override;

    // All five, for an engine.
    extinterface::ExtInterfacePrompts all();

private:
    OverlayService& m_overlay;
};
