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
// coin's symbol; the entered amount in coin units as plain decimal text
// ("123456.789"), exactly as typed, never through a floating-point number.
class AmountPrompt {
public:
    virtual ~AmountPrompt() = default;
    virtual QCoro::Task<std::optional<QString>> askAmount(double initial, int fractionDigits,
                                                          const QString& symbol) = 0;
};

// One line of a transaction on the consent sheet.
struct ConsentRow {
    QString label; // catalog key of the line's name
    QString value; // ready to show
    // Marked: an unlimited allowance, data the wallet cannot read.
    bool warning = false;

    bool operator==(const ConsentRow&) const = default;
};

// One transaction as the consent sheet lists it: read back from the bytes that
// will be signed (see consent_description.h), never from what the service says.
struct ConsentTransaction {
    QString title; // "RUV transfer", "QTK20 · APPROVE", "ERC-20 · approve", …
    QList<ConsentRow> rows;
    // The data could not be read: the rows show it as hex, and agreeing takes a
    // second, deliberate step.
    bool undecodable = false;
    // Catalog key of why the call needs attention (an unlimited approval, an owner
    // change, a mint, an unknown call, unreadable data); empty when it does not.
    QString mark;

    bool operator==(const ConsentTransaction&) const = default;
};

// Which service asks, and for what.
struct ConsentRequest {
    enum class Kind {
        Login, // log in to the service with `account` (nothing is sent to the chain)
        Sign,  // sign `transactions` for the service
    };
    Kind kind = Kind::Login;
    QString serviceRuvId; // "0x…", the service's platform identity; empty before it is known
    // "https://xn--bcher-kva.example:8443": scheme, host in ASCII (punycode for
    // an international name, IPv6 in brackets) and port of its scope URL.
    QString serviceOrigin;
    // The host in Unicode when that differs from the ASCII form and all its letters
    // are of one script; empty otherwise.
    QString serviceUnicodeHost;
    QString account; // the RuvID that signs
    QList<ConsentTransaction> transactions;

    // True when any transaction could not be read.
    bool needsAcknowledgement() const
    {
        for (const ConsentTransaction& tx : transactions)
            if (tx.undecodable)
                return true;
        return false;
    }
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
