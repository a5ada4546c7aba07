#include "utils/loaded_library.h"

#include <dlfcn.h>
#include <link.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>

#include "utils/log_print.h"

namespace LoadedLibrary {

QString fileOf(const void* code)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(code, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map)
        return {};
    // A library's entry names the file the dynamic linker opened; the program's is
    // empty, and dladdr's name for it is argv[0], which may be a bare name found
    // through PATH: the kernel's link to the running program is read instead.
    if (map->l_name && map->l_name[0] != '\0')
        return QString::fromLocal8Bit(map->l_name);
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString path(const QString& fileName)
{
    // Never relative to the working folder: without a full path to start from,
    // there is no library.
    const QFileInfo own(fileOf(reinterpret_cast<const void*>(&path)));
    if (!own.isAbsolute())
        return {};
    return QDir::cleanPath(own.dir().filePath(QStringLiteral(PEXLO_PROGRAM_TO_PLUGINS "/") + fileName));
}

QObject* loadForever(QPluginLoader& loader, const QString& what)
{
    loader.setLoadHints(QLibrary::PreventUnloadHint);
    QObject* object = loader.instance();
    if (!object)
        logPrint(what + QStringLiteral(" unavailable: ") + loader.errorString());
    else if (QCoreApplication::instance())
        object->moveToThread(QCoreApplication::instance()->thread());
    return object;
}

} // namespace LoadedLibrary
