#pragma once

#include <optional>

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "ruv_keystore_loader/src/keystore/keystore.h"

// What the external-interface flows ask of the user and show on screen. The UI
// implements these with its sheets and overlays; tests give headless fakes. Every
// prompt yields nothing when the user dismisses it.
namespace extinterface {

// The keystore picker: every keystore in priority order; the one tapped.
class KeystoreChoicePrompt {
public:
    virtual ~KeystoreChoicePrompt() = default;
    virtual QCoro::Task<std::optional<ruv_keystore::Keystore>> selectKeystore() = 0;
};

// The wallet-password sheet (device unlock allowed, one entry field).
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    virtual QCoro::Task<std::optional<QString>> askPassword() = 0;
};

// The amount sheet: an initial amount, the count of fraction digits and the
// coin's symbol; the entered amount in coin units.
class AmountPrompt {
public:
    virtual ~AmountPrompt() = default;
    virtual QCoro::Task<std::optional<double>> askAmount(double initial, int fractionDigits,
                                                         const QString& symbol) = 0;
};

// One transaction as the consent sheet lists it; every text is ready to show.
struct ConsentTransaction {
    QString kind;      // "RUV transfer", or the token call's method ("TRANSFER", "APPROVE", ...)
    QString recipient; // "0x…" the coin goes to; empty when the call names none
    QString contract;  // "0x…" token contract; empty for the native coin
    QString amount;    // "1.5 RUV", "12.25 QTK"; empty when the call moves no amount
    QString fee;       // the most it can cost, "0.0049 RUV"
    QString nonce;     // decimal

    bool operator==(const ConsentTransaction&) const = default;
};

// Which service asks, and for what.
struct ConsentRequest {
    enum class Kind {
        Login, // log in to the service with `account` (nothing is sent to the chain)
        Sign,  // sign `transactions` for the service
    };
    Kind kind = Kind::Login;
    QString serviceRuvId;  // "0x…", the service's platform identity
    QString serviceOrigin; // "https://shop.example" (scheme, host and port of its scope URL)
    QString account;       // the RuvID that signs
    QList<ConsentTransaction> transactions;
};

// The consent sheet: true only when the user agrees. Nothing is signed or sent
// before it answers true.
class ConsentPrompt {
public:
    virtual ~ConsentPrompt() = default;
    virtual QCoro::Task<bool> askConsent(const ConsentRequest& request) = 0;
};

// The waiting overlay (black mask, not closed by a tap) and the error overlay.
class ProgressOverlay {
public:
    virtual ~ProgressOverlay() = default;
    virtual void showWaiting(const QString& status) = 0;
    virtual void hideWaiting() = 0;
    // The error overlay for `durationMs`: "Exception: " followed by the message.
    virtual void showError(const QString& text, int durationMs) = 0;
};

// All prompts of one engine; none may be null.
struct ExtInterfacePrompts {
    KeystoreChoicePrompt* keystore = nullptr;
    PasswordPrompt* password = nullptr;
    AmountPrompt* amount = nullptr;
    ConsentPrompt* consent = nullptr;
    ProgressOverlay* overlay = nullptr;
};

} // namespace extinterface
