/*
 * Runs the dialog that yields one accepted file, from the picker or from a drop. show() creates
 * the object, waits for the overlay to close and reads the result; meanwhile initPlatformState()
 * starts the first pick and dropFile() can answer at any time. Every way to end goes through
 * finish(), where the first call wins. Since the object can be destroyed during a wait, the
 * coroutines watch it through a QPointer.
 */
#include "widget/file_drop/file_drop_widget_window.h"

#include <exception>

#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QUrl>

#include "utils/end_with_checker.h"
#include "utils/log_print.h"
#include "widget/localization/app_localization.h"
#include "widget/overlay/overlay_service.h"

namespace {

constexpr int kRefusalToastMs = 1000;

QStringList withoutLeadingDots(const QStringList& extensions)
{
    QStringList out;
    for (const QString& extension : extensions)
        out.append(extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension);
    return out;
}

} // namespace

FileDropWidgetWindow::FileDropWidgetWindow(FilePickContext& context, QString dropFileMessage,
                                           QStringList extensions, QString title, QObject* parent)
    : QObject(parent), m_context(context), m_dropFileMessage(std::move(dropFileMessage)),
      m_extensions(std::move(extensions)), m_title(std::move(title))
{
    if (m_dropFileMessage.isEmpty())
        m_dropFileMessage = AppLocalization::tr(QStringLiteral("file_drop_dialog_message"));
    if (m_title.isEmpty())
        m_title = AppLocalization::tr(QStringLiteral("file_picker_title"));
}

QCoro::Task<std::optional<QString>> FileDropWidgetWindow::show(OverlayService& overlay,
                                                               FilePickContext& context,
                                                               QString dropFileMessage,
                                                               QStringList extensions, QString title)
{
    // Has no parent, so show() must delete it; the QPointer turns null if something else does so
    // first.
    QPointer<FileDropWidgetWindow> window = new FileDropWidgetWindow(context, std::move(dropFileMessage),
                                                                     std::move(extensions), std::move(title));
    // Keeps the QML engine's garbage collector from deleting an object that show() still reads
    // after the dialog.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    co_await overlay.showDialog(kDialogQml, {{QStringLiteral("window"), QVariant::fromValue(window.data())}});
    if (!window)
        co_return std::nullopt;
    // Dismissed from outside (Escape, a tap beside it): nothing more may arrive.
    window->close();
    // If a file was accepted, the close() above did nothing and the path is still here; otherwise
    // the result is empty.
    const std::optional<QString> path = window->result();
    window->deleteLater();
    co_return path;
}

void FileDropWidgetWindow::initPlatformState()
{
    // Runs once control is back in the event loop, and not at all if this object is gone by then.
    QTimer::singleShot(0, this, &FileDropWidgetWindow::browse);
}

void FileDropWidgetWindow::browse()
{
    // One picker at a time: a second press while one is open is ignored.
    if (m_closed || m_picking)
        return;
    // Runs on by itself; it checks that the dialog still exists after each wait.
    _manuallyFilePick();
}

QCoro::Task<> FileDropWidgetWindow::_manuallyFilePick()
{
    QPointer<FileDropWidgetWindow> self(this);
    // Taken before the first co_await: the dialog may be gone afterwards, and the app lock must
    // still be resumed through the context.
    FilePickContext& context = m_context;
    const QStringList extensions = m_extensions;
    m_picking = true;

    std::optional<QString> path;
    bool paused = false;
    try {
        co_await context.pauseAppLock();
        // Set only once the pause has succeeded, so a failed pause is not followed by an unmatched
        // resume.
        paused = true;
        path = co_await context.pickFile(withoutLeadingDots(extensions));
    } catch (const std::exception& error) {
        logPrint(QStringLiteral("file picker failed : ") + QString::fromUtf8(error.what()));
        path.reset();
    }
    // Stands after the catch block because C++ allows no co_await inside a handler. Its own try
    // keeps a failing resume from losing the chosen path.
    if (paused) {
        try {
            co_await context.resumeAppLock();
        } catch (const std::exception& error) {
            logPrint(QStringLiteral("app lock resume failed : ") + QString::fromUtf8(error.what()));
        }
    }

    // From here on members are used, so the object must still exist.
    if (!self)
        co_return;
    m_picking = false;
    if (!path || m_closed)
        co_return;
    // Checked again although the picker filters, and against the extensions as given, with any
    // leading dots the picker's list has lost.
    if (EndWithChecker::checkEndWith(m_extensions, *path)) {
        finish(*path);
        co_return;
    }
    showRefusal(*path);
    finish(std::nullopt);
}

void FileDropWidgetWindow::dropFile(const QVariant& pathOrUrl)
{
    if (m_closed)
        return;
    QString path;
    if (pathOrUrl.metaType() == QMetaType::fromType<QUrl>()) {
        const QUrl url = pathOrUrl.toUrl();
        if (!url.isLocalFile())
            return;
        path = url.toLocalFile();
    } else {
        path = pathOrUrl.toString();
        if (path.startsWith(QLatin1String("file:"))) {
            const QUrl url(path);
            if (!url.isLocalFile())
                return;
            path = url.toLocalFile();
        }
    }
    if (path.isEmpty())
        return;
    if (EndWithChecker::checkEndWith(m_extensions, path))
        finish(path);
    else
        showRefusal(path);
}

void FileDropWidgetWindow::close()
{
    finish(std::nullopt);
}

void FileDropWidgetWindow::finish(std::optional<QString> path)
{
    // A picker answer, a drop and a close can all arrive; only the first sets the result and emits
    // finished().
    if (m_closed)
        return;
    // State is set before the signal, so handlers of finished() already read the final values.
    m_closed = true;
    m_result = std::move(path);
    emit finished(m_result ? QVariant(*m_result) : QVariant());
}

void FileDropWidgetWindow::showRefusal(const QString& path)
{
    m_context.showToast(FilePickContext::ToastKind::Info, {QStringLiteral("can_not_use"), path},
                        kRefusalToastMs, false);
}
