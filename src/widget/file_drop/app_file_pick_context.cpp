#include "widget/file_drop/app_file_pick_context.h"

#include <memory>
#include <stdexcept>

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include "flows/app_lock/app_lock_controller.h"
#include "flows/keystore/keystore_export.h"
#include "widget/desktop_open/desktop_open.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"

namespace {

// Set only by tests, before the window runs; read on the window's thread.
std::optional<AppFilePickContext::DesktopStandIn>& desktopStandIn()
{
    static std::optional<AppFilePickContext::DesktopStandIn> standIn;
    return standIn;
}

} // namespace

void AppFilePickContext::setDesktopStandIn(std::optional<DesktopStandIn> standIn)
{
    desktop_open::setProgramStandIn(standIn ? standIn->startProgram : desktop_open::ProgramStandIn());
    desktopStandIn() = std::move(standIn);
}

void AppFilePickContext::startProgram(const QString& program, const QStringList& arguments)
{
    // With arguments {"-s", "/tmp/x"} the text offered is "/tmp/x"; without arguments it is the
    // program's own name.
    const QString offered = arguments.isEmpty() ? program : arguments.last();
    const QString key = program.endsWith(QLatin1String("xdg-email"))
                            ? QStringLiteral("desktop_open_no_mail")
                            : QStringLiteral("desktop_open_no_file_manager");
    desktop_open::run(m_overlay, program, arguments, offered, key);
}

QString AppFilePickContext::noticeText(const OverlayNotice& notice)
{
    return AppLocalization::noticeText(notice.key, notice.detail);
}

QString AppFilePickContext::startFolder(const QStringList& extensions)
{
    // The match is exact and without a dot: {"ruvkey"} gives the exports folder, but {".ruvkey"}
    // would give the pictures folder. The title in pickFile follows the same test, so extensions
    // must arrive stripped.
    const QString folder = extensions.contains(QStringLiteral("ruvkey"))
                               ? keystoreExportFolder()
                               : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(folder).isDir() ? folder : QString();
}

void AppFilePickContext::showToast(ToastKind kind, OverlayNotice notice, int durationMs, bool masked)
{
    OverlayService::ToastOptions options;
    options.durationMs = durationMs;
    options.mask = masked ? OverlayService::BlackMask : OverlayService::NoMask;
    // A masked toast can't be tapped away and lasts its full duration; an unmasked one goes on a
    // tap.
    options.dismissOnTap = !masked;
    OverlayService& overlays = m_overlay;
    const QString text = noticeText(notice);
    // The toast runs on by itself; nothing waits for it to go.
    switch (kind) {
    case ToastKind::Error:
        overlays.showError(text, options);
        break;
    case ToastKind::Success:
        overlays.showSuccess(text, options);
        break;
    case ToastKind::Info:
        overlays.showInfo(text, options);
        break;
    }
}

// The engine's app lock; pauses nest, and every caller unpauses after its dialog.
QCoro::Task<> AppFilePickContext::pauseAppLock()
{
    // Needs one resumeAppLock for each call, also after a failure, or the nested pauses never get
    // back to zero.
    m_appLock.pause();
    co_return;
}

QCoro::Task<> AppFilePickContext::resumeAppLock()
{
    m_appLock.unpause();
    co_return;
}

QCoro::Task<std::optional<QString>> AppFilePickContext::pickFile(QStringList extensions)
{
    if (const auto& standIn = desktopStandIn(); standIn && standIn->pickFile)
        co_return standIn->pickFile(extensions);
    const QVariant chosen = co_await m_overlay.showDialog(
        kPickerQml,
        {{QStringLiteral("extensions"), extensions},
         {QStringLiteral("startFolder"), startFolder(extensions)},
         {QStringLiteral("title"), AppLocalization::tr(extensions.contains(QStringLiteral("ruvkey"))
                                                           ? QStringLiteral("file_picker_title")
                                                           : QStringLiteral("file_picker_image_title"))}},
        {{QStringLiteral("inset"), 16}});
    // A dismissed dialog may yield a value that is no string, so such a value and an empty string
    // both count as cancelled.
    if (chosen.typeId() != QMetaType::QString || chosen.toString().isEmpty())
        co_return std::nullopt;
    co_return chosen.toString();
}
