#include "common/test_program.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "app/composition_root.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PEXLO_LEAK_CHECKED 1
#endif
#endif
#ifndef PEXLO_LEAK_CHECKED
#define PEXLO_LEAK_CHECKED 0
#endif
#if PEXLO_LEAK_CHECKED
constexpr int kSettleMs = 1000;
#endif

int runTestProgram(int argc, char** argv, void (*beforeApplication)())
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pexlo-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    // Qt reads the documents folder from user-dirs.dirs in the config folder.
    QDir().mkpath(home.filePath(QStringLiteral("config")));
    QDir().mkpath(home.filePath(QStringLiteral("documents")));
    QFile userDirs(home.filePath(QStringLiteral("config/user-dirs.dirs")));
    if (!userDirs.open(QIODevice::WriteOnly))
        return 2;
    userDirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(home.filePath(QStringLiteral("documents"))) +
                   "\"\n");
    userDirs.close();

    QCoreApplication::setOrganizationName(QStringLiteral("Pexlo"));
    QCoreApplication::setApplicationName(QStringLiteral("Pexlo"));
    ::testing::InitGoogleTest(&argc, argv);
    if (beforeApplication)
        beforeApplication();
    QGuiApplication app(argc, argv);
    // The process's services, wired as the program's start wires them.
    composition_root::wireProcess();
    const int result = RUN_ALL_TESTS();
    // Work a test's last step queued (a coroutine resumed by a queued call, such as
    // a route's result awaited by the code that pushed it) runs to its end, and
    // objects given to deleteLater outside an event loop (tests spin only nested
    // loops) go now, not with the process.
    QCoreApplication::processEvents();
#if PEXLO_LEAK_CHECKED
    // The leak check runs as the process ends: work a test's last step started on a
    // timer (an overlay's fade, a splash step that restarted with the navigator) is
    // given the time to end, so its coroutine frames are freed rather than reported.
    QEventLoop settle;
    QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
    settle.exec();
#endif
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
