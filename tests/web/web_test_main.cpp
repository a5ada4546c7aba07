// main() of the web-view tests: the shared test program, with Qt WebEngine made
// ready before the Qt application exists (it must share OpenGL contexts).
#include <QByteArray>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include "common/test_program.h"

int main(int argc, char** argv)
{
    // The engine's sandbox cannot run as root (CI containers); the pages are local.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --single-process");
    return runTestProgram(argc, argv, [] { QtWebEngineQuick::initialize(); });
}
