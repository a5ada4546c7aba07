#pragma once

#include <functional>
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
    // Checks a typed password before the sheet closes with it: true when it is the
    // right one. A password that fails keeps the sheet open: its field is emptied
    // and `wrongNotice` shows under it until the user types again. None: the sheet
    // closes with whatever was typed.
    std::function<QCoro::Task<bool>(QString password)> check;
    OverlayNotice wrongNotice;

    // Equal when they ask the same; of `check` only whether there is one counts.
    bool operator==(const PasswordSheetRequest& other) const
    {
        return deviceUnlock == other.deviceUnlock && message == other.message && confirm == other.confirm &&
               headerCaption == other.headerCaption && bool(check) == bool(other.check) &&
               wrongNotice == other.wrongNotice;
    }
};

// The password sheet: shown as a bottom sheet, it pops with the entered text, or
// with nothing when it is dismissed. With a `check`, it pops only with a password
// that passed it.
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
