#include "utils/loaded_library.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include "utils/log_print.h"

namespace LoadedLibrary {

QString path(const QString& fileName)
{
    // Beside the code this function is part of (the program or libApp.so in the
    // build tree); the installed program finds it in its library folder.
    Dl_info info{};
    QString folder;
    if (dladdr(reinterpret_cast<const void*>(&path), &info) != 0 && info.dli_fname)
        folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    const QString beside = QDir(folder).filePath(fileName);
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(QDir(folder).filePath(QStringLiteral(PEXLO_PROGRAM_TO_LIBRARIES "/") + fileName));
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
