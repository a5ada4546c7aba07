#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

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

// A message of a toast: the translation of `key` (looked up when shown), then a
// line break and `detail` as plain text. Either part may be empty; a failure
// text of the system ("Access denied.", a file error) travels as `detail` alone.
struct KeystoreFileNotice {
    QString key;
    QString detail;

    bool operator==(const KeystoreFileNotice&) const = default;
};

class KeystoreFileContext : public PasswordPrompt {
public:
    enum class ToastKind { Error, Success, Info };

    // The loading overlay: black mask, not dismissed by a tap; `message` is a
    // translation key.
    virtual void showLoading(const QString& message) = 0;
    virtual QCoro::Task<> dismissLoading() = 0;
    // A toast that replaces the loading overlay. It is not awaited: the flow goes
    // on while it shows. `masked` toasts block the screen and ignore taps.
    virtual void showToast(ToastKind kind, KeystoreFileNotice notice, int durationMs, bool masked) = 0;

    // The app lock stays away while the application shows a system dialog of its
    // own (file picker).
    virtual QCoro::Task<> pauseAppLock() = 0;
    virtual QCoro::Task<> resumeAppLock() = 0;

    // The system file picker for one file, limited to the extensions (without
    // their "."); nothing when the user cancels. A failing picker throws.
    virtual QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) = 0;

    // Starts a system program without waiting for it; its outcome is ignored.
    // Arguments go to the program as they are, never through a shell.
    virtual void startProgram(const QString& program, const QStringList& arguments);
    // A pause between two steps the user watches (a toast before a folder opens).
    virtual QCoro::Task<> delay(int ms);
};
