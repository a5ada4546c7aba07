// Pexlo: the desktop shell. It creates the Qt application, runs the window's
// engine on this thread and the headless engine on its own thread.
#include <optional>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTask>

#include "app/app_settings.h"
#include "app/entry_points.h"
#include "network/app_preferences.h"
#include "runner/desktop_application_bus.h"
#include "runner/pexlo_shell.h"
#include "runner/startup_failure_window.h"
#include "utils/console.h"
#include "utils/runtime_dir.h"
#include "widget/first_frame/first_frame_gate.h"

namespace {

// The headless engine (its databases and link delivery) starts after the window's
// first frame. A plain function: the coroutine keeps its own copy of the pointer.
QCoro::Task<> startBackgroundAfterFirstFrame(QPointer<PexloShell> shell)
{
    co_await FirstFrameGate::passed();
    if (shell)
        shell->startBackgroundEngine();
}

// The process holds keys: it asks the system to write no core file of it and to
// let no other process of the user trace it or read its memory.
void refuseCoreFilesAndTracing()
{
    const rlimit noCore{0, 0};
    if (setrlimit(RLIMIT_CORE, &noCore) != 0)
        writeConsoleLine(QStringLiteral("Could not turn core files off"));
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        writeConsoleLine(QStringLiteral("Could not turn tracing off"));
}

} // namespace

int main(int argc, char** argv)
{
    refuseCoreFilesAndTracing();
    // The real command line goes to the application only; Qt is created from a
    // fixed argument list so that nothing a link carries can act as a Qt option.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    static char programName[] = "Pexlo";
    static char* qtArgv[] = {programName, nullptr};
    static int qtArgc = 1;

    QCoreApplication::setOrganizationName(QStringLiteral("Pexlo"));
    QCoreApplication::setApplicationName(QStringLiteral("Pexlo"));
    app_preferences::installGuardedFormat();
    // Service pages may be shown inside the window (a preference). Qt WebEngine
    // shares its OpenGL context with the window, which must be asked for before
    // the application exists; the web engine itself is loaded by the QML that
    // shows the first page, so a start without one does not pay for it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ensureRuntimeDirectory();
    QGuiApplication app(qtArgc, qtArgv);
    QGuiApplication::setDesktopFileName(AppSettings::applicationId());
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QThread::currentThread()->setObjectName(QStringLiteral("main"));

    int exitCode = 0;
    {
        PexloShell shell;
        // The desktop's way in, claimed before the window loads so that a link the
        // desktop sends while Pexlo starts is not lost. A second start finds the
        // name taken and hands its link over through the single-instance guard.
        DesktopApplicationBus bus({[] { PexloShell::raiseMainWindow(); },
                                   [&shell](const QStringList& links) { shell.openUrls(links); }});
        bus.claim(AppSettings::applicationId());
        // The entry point's task must outlive the continuation that awaits it.
        auto mainTask = pexlo::main(args);
        std::optional<QCoro::Task<>> background;
        auto started = mainTask.then(
            [&shell, &background] { background.emplace(startBackgroundAfterFirstFrame(&shell)); },
            [](const std::exception& e) {
                int code = 1;
                if (const auto* exit = dynamic_cast<const pexlo::ExitRequested*>(&e)) {
                    code = exit->exitCode;
                    // Also when the start-up ended before the event loop runs.
                    QTimer::singleShot(0, [code] { QCoreApplication::exit(code); });
                    return;
                }
                const QString reason = QString::fromUtf8(e.what());
                writeConsoleLine(QStringLiteral("Start-up failed: ") + reason);
                QTimer::singleShot(0, [reason, code] {
                    showStartupFailure(reason, [code] { QCoreApplication::exit(code); });
                });
            });
        exitCode = app.exec();
    }
    return exitCode;
}
