#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "flows/keystore/keystore_export_context.h"
#include "ruv_keystore_loader/src/keystore/keystore.h"

namespace keystore_files_test {

// The 32-byte private key whose value is n.
QByteArray privateKey(int n);

// A complete keystore record of the key, sealed under the password with a cheap
// scrypt cost so that tests stay fast. Every address block matches the key.
ruv_keystore::Keystore makeKeystore(const QByteArray& key, const QString& password, const QString& name);

// Points the documents folder of this test process at a fresh, empty folder
// and returns it.
QString useTemporaryDocumentsFolder();

// A screen that answers from a script and records what the flows asked of it.
class FakeKeystoreFileContext : public KeystoreFileContext {
public:
    struct Toast {
        ToastKind kind;
        OverlayNotice notice;
        int durationMs;
        bool masked;
    };

    // Answers of the password sheet in order; once used up, the sheet is dismissed.
    // An answer that fails the request's check keeps the sheet open for the next.
    QList<std::optional<QString>> passwords;
    // What each wrong answer showed under the field.
    QList<OverlayNotice> wrong;
    // The picked file; nothing means the user cancels the picker.
    std::optional<QString> pickedFile;
    bool pickerFails = false;

    QList<PasswordSheetRequest> sheets;
    QList<Toast> toasts;
    QStringList picks; // the extensions each picker offered, joined by ","
    // "loading:<key>", "dismiss", "pause", "resume", "pick", "delay:<ms>", "sheet", "wrong"
    QStringList events;
    QList<QStringList> programs;
    QStringList progress; // "<key> <done>/<total>" per count shown under the loading overlay
    bool loadingShown = false;

    QCoro::Task<std::optional<QString>> askPassword(PasswordSheetRequest request) override;
    void showLoading(const QString& message) override;
    QCoro::Task<> dismissLoading() override;
    void showLoadingProgress(const QString& message, qsizetype done, qsizetype total) override;
    void showToast(ToastKind kind, OverlayNotice notice, int durationMs, bool masked) override;
    QCoro::Task<> pauseAppLock() override;
    QCoro::Task<> resumeAppLock() override;
    QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) override;
    void startProgram(const QString& program, const QStringList& arguments) override;
    QCoro::Task<> delay(int ms) override;

    // The only toast shown, or a failed expectation.
    const Toast& onlyToast() const;
};

} // namespace keystore_files_test
