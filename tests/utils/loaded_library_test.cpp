#include <gtest/gtest.h>

#include <cstdio>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "utils/loaded_library.h"

namespace {

// A function of the test program itself.
int programCode()
{
    return 1;
}

// The plugins are looked for from the file of the code that asks, never from the
// name the program was started with: started through PATH by its bare name (as
// the desktop entry does), a program's argv[0] is that name, and a lookup from it
// would search the working folder.
TEST(LoadedLibrary, FindsItsOwnFileWhateverNameTheProgramWasStartedWith)
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString own = LoadedLibrary::fileOf(reinterpret_cast<const void*>(&programCode));
    if (qEnvironmentVariableIsSet("PEXLO_TEST_PRINT_OWN_FILE")) {
        std::printf("own file: %s\n", qPrintable(own));
        return;
    }
    EXPECT_EQ(own, self);

    // The same test again, started as a bare name in an empty folder.
    QTemporaryDir folder;
    QProcess run;
    run.setWorkingDirectory(folder.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PEXLO_TEST_PRINT_OWN_FILE", "1");
    run.setProcessEnvironment(env);
    run.start("bash", {"-c", "exec -a pexlo-bare-name \"$0\" --gtest_filter=LoadedLibrary.*", self});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(run.readAllStandardOutput());
    EXPECT_TRUE(output.contains("own file: " + self + "\n")) << output.toStdString();
}

// In the build tree, the plugins sit where the code of libApp.so looks for them,
// as they do from the installed program.
TEST(LoadedLibrary, FindsThePluginsOfTheBuildTree)
{
    const QString path = LoadedLibrary::path("libPexloScanner.so");
    EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

} // namespace
