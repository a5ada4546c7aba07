#pragma once

#include <memory>

#include <QUrl>

#include "flows/file_pick_context.h"

class MemoryDb;

// FilePickContext on the window: toasts through OverlayService with texts from
// the catalogs, the system file picker (SystemFilePicker.qml) as an overlay
// request, and the app lock's pause as the instant value "screen_lock_pause" of
// the engine's memory database.
class AppFilePickContext : public FilePickContext {
public:
    // `memoryDb` holds the app lock's pause flag; without one (no configuration
    // yet) there is no app lock to pause.
    explicit AppFilePickContext(std::shared_ptr<MemoryDb> memoryDb = {}) : m_memoryDb(std::move(memoryDb)) {}

    static inline const QUrl kPickerQml{QStringLiteral("qrc:/qml/widget/file_drop/SystemFilePicker.qml")};

    // The text a notice shows: the key's translation, a line break, the detail.
    static QString noticeText(const OverlayNotice& notice);
    // Picker filters for extensions without their ".": one filter of them all.
    static QStringList nameFilters(const QStringList& extensions);

    void showToast(ToastKind kind, OverlayNotice notice, int durationMs, bool masked) override;
    QCoro::Task<> pauseAppLock() override;
    QCoro::Task<> resumeAppLock() override;
    QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) override;

private:
    std::shared_ptr<MemoryDb> m_memoryDb;
};
