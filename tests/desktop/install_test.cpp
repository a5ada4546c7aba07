#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

#include "flows/device_unlock/secure_storage_library.h"
#include "flows/drive/drive_sign_in_library.h"
#include "widget/qr/qr_camera.h"
#include "widget/qr/qr_decoder.h"

namespace {

// The libraries the program loads when first used, and the interface each offers.
struct Plugin {
    const char* file;
    bool (*offers)(QObject*);
};
template <class Interface> bool offers(QObject* object)
{
    return qobject_cast<Interface*>(object) != nullptr;
}
const Plugin kPlugins[] = {
    {"libPexloScanner.so", &offers<QrCameraPlugin>},
    {"libPexloQrDecoder.so", &offers<QrDecoderPlugin>},
    {"libPexloSecureStorage.so", &offers<SecureStoragePlugin>},
    {"libPexloDriveSignIn.so", &offers<DriveSignInPlugin>},
};

struct ToolRun {
    int exitCode = -1;
    QString output;
};

ToolRun run(const QString& program, const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int ms = 240000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(ms))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

TEST(Install, PutsTheProgramAndItsDesktopFilesInTheirPlaces)
{
    QTemporaryDir prefix;
    QTemporaryDir config; // xdg-mime writes the scheme's default here, not in the user's folder
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    env.remove("DESTDIR");
    env.remove("PEXLO_SKIP_DESKTOP_REGISTRATION");
    const ToolRun install = run("cmake", {"--install", PEXLO_BUILD_DIR, "--prefix", prefix.path()}, env);
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();

    QDir root(prefix.path());
    const QStringList expected{
        "bin/Pexlo",
        "share/applications/com.pexlo.wallet.desktop",
        "share/dbus-1/services/com.pexlo.wallet.service",
        "share/metainfo/com.pexlo.wallet.metainfo.xml",
        "share/icons/hicolor/scalable/apps/com.pexlo.wallet.svg",
        "share/icons/hicolor/48x48/apps/com.pexlo.wallet.png",
        "share/icons/hicolor/256x256/apps/com.pexlo.wallet.png",
    };
    for (const QString& path : expected)
        EXPECT_TRUE(QFileInfo::exists(root.filePath(path))) << path.toStdString();
    // install_manifest.txt names every installed file, so that all can be removed.
    QFile manifest(QDir(PEXLO_BUILD_DIR).filePath("install_manifest.txt"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QStringList listed = QString::fromUtf8(manifest.readAll()).split('\n');
    for (const QString& path : expected)
        EXPECT_TRUE(listed.contains(QDir::cleanPath(root.filePath(path)))) << path.toStdString();
    // The libraries loaded when first needed, in the private folder where the
    // program looks for them, and none in the public library folder; each loads
    // from there and offers its interface. The program's code is its own (no
    // libApp.so).
    const QDir plugins(root.filePath(PEXLO_PLUGIN_INSTALL_DIR));
    for (const Plugin& library : kPlugins) {
        QPluginLoader loader(plugins.filePath(library.file));
        QObject* object = loader.instance();
        ASSERT_NE(object, nullptr) << library.file << ": " << loader.errorString().toStdString();
        EXPECT_TRUE(library.offers(object)) << library.file;
    }
    EXPECT_EQ(QDir(plugins.filePath("..")).entryList({"libPexlo*", "libApp*"}, QDir::Files), QStringList());

    // The desktop entry is valid, claims the wallet's scheme and never https.
    const QString desktop = root.filePath("share/applications/com.pexlo.wallet.desktop");
    const ToolRun validate = run("desktop-file-validate", {desktop});
    EXPECT_EQ(validate.exitCode, 0) << validate.output.toStdString();
    QFile file(desktop);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(entry.contains("MimeType=x-scheme-handler/ruvelant;\n"));
    EXPECT_FALSE(entry.contains("x-scheme-handler/https"));
    EXPECT_TRUE(entry.contains(" %u\n"));

    // The D-Bus activation file starts the installed program.
    QFile service(root.filePath("share/dbus-1/services/com.pexlo.wallet.service"));
    ASSERT_TRUE(service.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(service.readAll()).contains("Exec=" + root.filePath("bin/Pexlo")));

    // Registering the scheme: the desktop database of the prefix, and the default
    // handler of ruvelant: links.
    EXPECT_TRUE(QFileInfo::exists(root.filePath("share/applications/mimeinfo.cache")));
    QFile defaults(config.filePath("mimeapps.list"));
    if (defaults.open(QIODevice::ReadOnly))
        EXPECT_TRUE(defaults.readAll().contains("x-scheme-handler/ruvelant=com.pexlo.wallet.desktop"));

    // The installed program finds every library it needs.
    QProcessEnvironment start = QProcessEnvironment::systemEnvironment();
    start.insert("QT_QPA_PLATFORM", "offscreen");
    const ToolRun ldd = run("ldd", {root.filePath("bin/Pexlo")}, start);
    EXPECT_EQ(ldd.exitCode, 0) << ldd.output.toStdString();
    EXPECT_FALSE(ldd.output.contains("not found")) << ldd.output.toStdString();
    EXPECT_FALSE(ldd.output.contains("libApp.so")) << ldd.output.toStdString();

    const ToolRun metainfo =
        run("appstreamcli", {"validate", "--no-net", "--pedantic",
                             root.filePath("share/metainfo/com.pexlo.wallet.metainfo.xml")});
    if (metainfo.exitCode != -1 && !metainfo.output.contains("No such file"))
        EXPECT_EQ(metainfo.exitCode, 0) << metainfo.output.toStdString();
}

// The dynamic symbols a binary defines (defined) or leaves to others (undefined);
// versioned names (name@VERSION) are those of system libraries.
QSet<QString> dynamicSymbols(const QString& binary, bool defined)
{
    const ToolRun nm =
        run("nm", {"-D", defined ? "--defined-only" : "--undefined-only", "--format=posix", binary});
    EXPECT_EQ(nm.exitCode, 0) << nm.output.toStdString();
    QSet<QString> names;
    for (const QString& line : nm.output.split('\n', Qt::SkipEmptyParts)) {
        const QString name = line.section(' ', 0, 0);
        if (!name.contains('@'))
            names.insert(name);
    }
    return names;
}

// The libraries a binary names as needed (its DT_NEEDED entries).
QStringList neededLibraries(const QString& binary)
{
    const ToolRun readelf = run("readelf", {"-d", "-W", binary});
    EXPECT_EQ(readelf.exitCode, 0) << readelf.output.toStdString();
    QStringList needed;
    for (const QString& line : readelf.output.split('\n', Qt::SkipEmptyParts)) {
        if (line.contains("(NEEDED)"))
            needed << line.section('[', 1).section(']', 0, 0);
    }
    return needed;
}

// What only a library loaded on first use may link: neither the program nor
// libApp.so needs it, or a start would map and relocate it unused.
TEST(Install, LibrariesLoadedOnFirstUseAreLinkedOnlyByTheirOwnLibrary)
{
    const struct {
        const char* library;
        const char* linkedBy;
    } cases[] = {
        {"libQt6Multimedia.so", PEXLO_SCANNER_LIBRARY},
        {"libZXing.so", PEXLO_QR_DECODER_LIBRARY},
        {"libqt6keychain.so", PEXLO_SECURE_STORAGE_LIBRARY},
        {"libQt6NetworkAuth.so", PEXLO_DRIVE_SIGN_IN_LIBRARY},
    };
    const QStringList program = neededLibraries(PEXLO_BINARY);
    const QStringList application = neededLibraries(PEXLO_APP_LIBRARY);
    ASSERT_TRUE(program.contains(QStringLiteral("libQt6Core.so.6"))) << program.join(' ').toStdString();
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.library);
        const auto links = [&](const QStringList& needed) {
            return std::any_of(needed.begin(), needed.end(),
                               [&](const QString& library) { return library.startsWith(name); });
        };
        EXPECT_FALSE(links(program)) << c.library << " linked by the program";
        EXPECT_FALSE(links(application)) << c.library << " linked by libApp.so";
        EXPECT_TRUE(links(neededLibraries(c.linkedBy))) << c.library << " not linked by " << c.linkedBy;
    }
}

// The libraries loaded on first use take nothing from the application's code (they
// see the program only through the interfaces they implement): they load (RTLD_NOW)
// in the program whatever it exports, and the program exports none of it.
TEST(Install, LoadedLibrariesTakeNothingFromTheProgram)
{
    const QSet<QString> application = dynamicSymbols(PEXLO_APP_LIBRARY, true);
    for (const char* library : {PEXLO_SCANNER_LIBRARY, PEXLO_QR_DECODER_LIBRARY, PEXLO_SECURE_STORAGE_LIBRARY,
                                PEXLO_DRIVE_SIGN_IN_LIBRARY}) {
        const QSet<QString> taken = dynamicSymbols(library, false) & application;
        EXPECT_TRUE(taken.isEmpty()) << library << ": "
                                     << QStringList(taken.begin(), taken.end()).join(' ').toStdString();
    }
    // Besides the few template copies that linked libraries also use (a few dozen
    // of the library's thousands of symbols), nothing.
    const QSet<QString> exported = dynamicSymbols(PEXLO_BINARY, true);
    EXPECT_LT((exported & application).size() * 20, application.size());
}

// Our binaries name every folder they load libraries from in full: no empty entry
// and no relative one, either of which the dynamic linker reads as the working
// folder.
TEST(Install, NoBinarySearchesARelativeFolderForLibraries)
{
    for (const char* binary :
         {PEXLO_BINARY, PEXLO_APP_LIBRARY, PEXLO_SCANNER_LIBRARY, PEXLO_QR_DECODER_LIBRARY,
          PEXLO_SECURE_STORAGE_LIBRARY, PEXLO_DRIVE_SIGN_IN_LIBRARY}) {
        const ToolRun readelf = run("readelf", {"-d", "-W", binary});
        ASSERT_EQ(readelf.exitCode, 0) << readelf.output.toStdString();
        for (const QString& line : readelf.output.split('\n', Qt::SkipEmptyParts)) {
            if (!line.contains("(RUNPATH)") && !line.contains("(RPATH)"))
                continue;
            const QString value = line.section('[', 1).section(']', 0, 0);
            for (const QString& folder : value.split(':'))
                EXPECT_TRUE(folder.startsWith('/') || folder.startsWith("$ORIGIN"))
                    << binary << ": '" << folder.toStdString() << "' in " << line.toStdString();
        }
    }
}

TEST(Install, TheDebPackageHoldsTheProgramAndDeclaresItsDependencies)
{
    QTemporaryDir out;
    const ToolRun build = run(
        "bash", {QStringLiteral(PEXLO_SOURCE_DIR) + "/scripts/build-deb.sh", PEXLO_BUILD_DIR, out.path()});
    ASSERT_EQ(build.exitCode, 0) << build.output.toStdString();
    const QStringList debs = QDir(out.path()).entryList({"pexlo_*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << build.output.toStdString();
    const QString deb = QDir(out.path()).filePath(debs.first());

    const ToolRun contents = run("dpkg-deb", {"-c", deb});
    ASSERT_EQ(contents.exitCode, 0);
    const QString plugins = QStringLiteral("./usr/" PEXLO_PLUGIN_INSTALL_DIR "/");
    for (const Plugin& library : kPlugins)
        EXPECT_TRUE(contents.output.contains(plugins + library.file)) << library.file << "\n"
                                                                      << contents.output.toStdString();
    for (const char* path : {"./usr/bin/Pexlo", "./usr/share/applications/com.pexlo.wallet.desktop",
                             "./usr/share/icons/hicolor/scalable/apps/com.pexlo.wallet.svg",
                             "./usr/share/metainfo/com.pexlo.wallet.metainfo.xml"})
        EXPECT_TRUE(contents.output.contains(path)) << path << "\n" << contents.output.toStdString();

    const ToolRun info = run("dpkg-deb", {"-I", deb});
    ASSERT_EQ(info.exitCode, 0);
    for (const char* dependency :
         {"libqt6quick6", "libsecp256k1", "libscrypt0", "qml6-module-qtquick-controls", "qt6-qpa-plugins",
          "libqt6multimedia6", "qml6-module-qtmultimedia", "libssl3", "fonts-material-design-icons-iconfont",
          "libqt6keychain1", "libqt6networkauth6"})
        EXPECT_TRUE(info.output.contains(dependency)) << dependency << "\n" << info.output.toStdString();
    EXPECT_TRUE(info.output.contains("postinst"));
}

} // namespace
