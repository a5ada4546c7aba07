#pragma once

#include <functional>
#include <optional>

#include <QStringList>
#include <QUrl>

#include "flows/file_pick_context.h"

class AppLockController;
class OverlayService;

// FilePickContext on the window: toasts through OverlayService with texts from
// the catalogs, the wallet's file picker (FilePicker.qml) as an overlay request,
// and the pause of the engine's app lock.
class AppFilePickContext : public FilePickContext {
public:
    // The window's overlays and the engine's app lock, which outlive the context.
    AppFilePickContext(OverlayService& overlay, AppLockController& appLock)
        : m_overlay(overlay), m_appLock(appLock)
    {
    }

    static inline const QUrl kPickerQml{QStringLiteral("qrc:/qml/widget/file_drop/FilePicker.qml")};

    // The text a notice shows: the key's translation, a line break, the detail.
    static QString noticeText(const OverlayNotice& notice);
    // Where the picker starts: the exports folder for keystore files (where export
    // and backup write them), the pictures folder for pictures; "" when the folder
    // does not exist (the picker then starts in the documents folder).
    static QString startFolder(const QStringList& extensions);

    // What a test that drives the real window puts in place of the desktop's side
    // of the file flows: offscreen, Qt's own picker takes no scripted clicks, and no
    // file manager or mail program may open. The application never sets one; then
    // the picker is the system's and programs start as asked.
    struct DesktopStandIn {
        // Answers the picker with a path, or nothing (cancelled).
        std::function<std::optional<QString>(const QStringList& extensions)> pickFile;
        // Takes the place of a program start (the folder of a written file shown).
        std::function<void(const QString& program, const QStringList& arguments)> startProgram;
    };
    // Its program start takes the place of every program start (desktop_open's).
    static void setDesktopStandIn(std::optional<DesktopStandIn> standIn);
    // The program start of the file flows: the stand-in's, else the desktop's
    // program, watched (desktop_open::run): when it cannot take `arguments`, a
    // dialog offers their last one (the file or folder) to copy.
    void startProgram(const QString& program, const QStringList& arguments);

    void showToast(ToastKind kind, OverlayNotice notice, int durationMs, bool masked) override;
    QCoro::Task<> pauseAppLock() override;
    QCoro::Task<> resumeAppLock() override;
    QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) override;

private:
    OverlayService& m_overlay;
    AppLockController& m_appLock;
};
