#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include "flows/file_pick_context.h"

// What the keystore file flows (export, backup, import) need of the screen they
// run on. The window implements it with its overlays and sheets; tests with a
// script of answers.

// One request of the password sheet. Every sheet of these flows shows the
// keystore file header: a document with a key and the caption "*.ruvkey".
struct PasswordSheetRequest {
    // The sheet may offer device authentication to fill in the stored wallet
    // password.
    bool deviceUnlock = false;
    // Translation key of the message above the field.
    QString message;
    // The password is typed twice into two fields that must match.
    bool confirm = false;
    QString headerCaption = QStringLiteral("*.ruvkey");

    bool operator==(const PasswordSheetRequest&) const = default;
};

// The password sheet: shown as a bottom sheet, it pops with the entered text, or
// with nothing when it is dismissed.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    virtual QCoro::Task<std::optional<QString>> askPassword(PasswordSheetRequest request) = 0;
};

class KeystoreFileContext : public FilePickContext, public PasswordPrompt {
public:
    // The loading overlay: black mask, not dismissed by a tap; `message` is a
    // translation key.
    virtual void showLoading(const QString& message) = 0;
    virtual QCoro::Task<> dismissLoading() = 0;
    // Updates the loading overlay of `message` with the keystores converted so
    // far: `done` of `total`. Does nothing unless the screen shows counts.
    virtual void showLoadingProgress(const QString& message, qsizetype done, qsizetype total);

    // Starts a system program without waiting for it; its outcome is ignored.
    // Arguments go to the program as they are, never through a shell.
    virtual void startProgram(const QString& program, const QStringList& arguments);
    // A pause between two steps the user watches (a toast before a folder opens).
    virtual QCoro::Task<> delay(int ms);
};

// The password sheet for a password that may not be empty: an empty or dismissed
// sheet shows the error toast "wallet_send_input_password_is_empty" and yields nothing.
QCoro::Task<std::optional<QString>> askNonEmptyPassword(KeystoreFileContext& context,
                                                        PasswordSheetRequest request);
