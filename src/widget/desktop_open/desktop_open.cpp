#include "widget/desktop_open/desktop_open.h"

#include <chrono>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <QCoro/QCoroTimer>

#include "utils/log_print.h"
#include "widget/overlay/overlay_service.h"

namespace desktop_open {

namespace {

constexpr int kPollMs = 50;

// Set only by tests, before the window runs; read on the window's thread.
ProgramStandIn& programStandIn()
{
    static ProgramStandIn standIn;
    return standIn;
}

// Starts the program and waits for its verdict: its exit code when it ends within
// kVerdictMs, else "took it". The process object outlives the wait when the
// program runs on, and goes when the program ends (or with the application).
QCoro::Task<bool> started(QString program, QStringList arguments)
{
    const QString path =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        logPrint(QStringLiteral("[DesktopOpen] not found : ") + program);
        co_return false;
    }
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process] {
        const QString output = QString::fromLocal8Bit(process->readAllStandardOutput()).trimmed();
        if (!output.isEmpty())
            logPrint(QStringLiteral("[DesktopOpen] ") + output);
    });
    process->start(path, arguments);
    // Looked at every few moments until it ends or the verdict's time is up.
    for (int waited = 0; waited < kVerdictMs && process->state() != QProcess::NotRunning; waited += kPollMs)
        co_await QCoro::sleepFor(std::chrono::milliseconds(kPollMs));
    if (process->state() != QProcess::NotRunning) {
        // Still running: it took the link (a browser started in the foreground).
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return true;
    }
    const bool took = process->error() != QProcess::FailedToStart &&
                      process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!took)
        logPrint(
            QStringLiteral("[DesktopOpen] %1 did not take it (%2)").arg(program, process->errorString()));
    process->deleteLater();
    co_return took;
}

} // namespace

QCoro::Task<> offerToCopy(OverlayService& overlay, QString messageKey, QString offered)
{
    co_await overlay.showDialog(
        kFallbackDialog, {{QStringLiteral("messageKey"), messageKey}, {QStringLiteral("offered"), offered}});
}

QCoro::Task<bool> run(OverlayService& overlay, QString program, QStringList arguments, QString offered,
                      QString messageKey)
{
    if (const ProgramStandIn& standIn = programStandIn()) {
        standIn(program, arguments);
        co_return true;
    }
    if (co_await started(program, arguments))
        co_return true;
    // Not awaited: the dialog stays until the user closes it.
    offerToCopy(overlay, messageKey, offered);
    co_return false;
}

void setProgramStandIn(ProgramStandIn standIn)
{
    programStandIn() = std::move(standIn);
}

QCoro::Task<bool> openUrl(OverlayService& overlay, QString url)
{
    co_return co_await run(overlay, QStringLiteral("xdg-open"), {url}, url,
                           QStringLiteral("desktop_open_no_browser"));
}

QCoro::Task<bool> openFolder(OverlayService& overlay, QString folder)
{
    co_return co_await run(overlay, QStringLiteral("xdg-open"), {folder}, folder,
                           QStringLiteral("desktop_open_no_file_manager"));
}

QCoro::Task<bool> offerFileByEmail(OverlayService& overlay, QString messageKey, QString path, QString mailer)
{
    const QVariant answer = co_await overlay.showDialog(
        kFileWrittenDialog, {{QStringLiteral("messageKey"), messageKey}, {QStringLiteral("path"), path}});
    if (answer.toString() != QLatin1String("mail"))
        co_return false;
    co_return co_await run(overlay, mailer, {QStringLiteral("--attach"), path}, path,
                           QStringLiteral("desktop_open_no_mail"));
}

} // namespace desktop_open
