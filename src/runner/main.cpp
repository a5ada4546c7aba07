// Pexlo: the desktop shell. It creates the Qt application, runs the window's
// engine on this thread and the headless engine on its own thread.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTask>

#include "app/app_settings.h"
#include "app/entry_points.h"
#include "runner/desktop_application_bus.h"
#include "runner/pexlo_shell.h"
#include "ruv_web3/utils/console.h"

int main(int argc, char** argv)
{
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
        auto started = mainTask.then([&shell] { shell.startBackgroundEngine(); },
                                     [](const std::exception& e) {
                                         int code = 1;
                                         if (const auto* exit = dynamic_cast<const pexlo::ExitRequested*>(&e))
                                             code = exit->exitCode;
                                         else
                                             ruv_web3::writeConsoleLine(QStringLiteral("Start-up failed: ") +
                                                                        QString::fromUtf8(e.what()));
                                         // Also when the start-up ended before the event loop runs.
                                         QTimer::singleShot(0, [code] { QCoreApplication::exit(code); });
                                     });
        exitCode = app.exec();
    }
    return exitCode;
}
