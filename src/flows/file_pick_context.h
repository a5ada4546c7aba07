#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

// A message of a toast: the translation of `key` (looked up when shown), then a
// line break and `detail` as plain text; a translation that holds "{detail}" takes
// the detail in that place instead ("The password is not correct for {detail}.").
// Either part may be empty; a failure text of the system ("Access denied.", a file
// error) travels as `detail` alone.
struct OverlayNotice {
    QString key;
    QString detail;

    bool operator==(const OverlayNotice&) const = default;
};

// What choosing a file needs of the screen it runs on: the system file picker,
// the app lock's pause around it, and toasts. The window implements it with its
// overlays; tests with a script of answers.
class FilePickContext {
public:
    enum class ToastKind { Error, Success, Info };

    virtual ~FilePickContext() = default;

    // A toast that replaces the loading overlay. It is not awaited: the flow goes
    // on while it shows. `masked` toasts block the screen and ignore taps.
    virtual void showToast(ToastKind kind, OverlayNotice notice, int durationMs, bool masked) = 0;

    // The app lock stays away while the application shows a system dialog of its
    // own (file picker).
    virtual QCoro::Task<> pauseAppLock() = 0;
    virtual QCoro::Task<> resumeAppLock() = 0;

    // The system file picker for one file, limited to the extensions (without
    // their "."; none: any file); nothing when the user cancels. A failing picker
    // throws.
    virtual QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) = 0;
};
