#pragma once

#include <QUrl>

#include "flows/file_pick_context.h"

// FilePickContext on the window: toasts through OverlayService with texts from
// the catalogs, the system file picker (SystemFilePicker.qml) as an overlay
// request, and the pause of the engine's app lock.
class AppFilePickContext : public FilePickContext {
public:
    static inline const QUrl kPickerQml{QStringLiteral("qrc:/qml/widget/file_drop/SystemFilePicker.qml")};

    // The text a notice shows: the key's translation, a line break, the detail.
    static QString noticeText(const OverlayNotice& notice);
    // Picker filters for extensions without their ".": one filter of them all.
    static QStringList nameFilters(const QStringList& extensions);

    void showToast(ToastKind kind, OverlayNotice notice, int durationMs, bool masked) override;
    QCoro::Task<> pauseAppLock() override;
    QCoro::Task<> resumeAppLock() override;
    QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) override;
};
