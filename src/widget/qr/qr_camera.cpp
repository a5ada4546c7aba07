#include "widget/qr/qr_camera.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include "utils/log_print.h"

namespace QrCamera {

QString libraryPath(const QString& fileName)
{
    // Beside the code this function is part of (the program or libApp.so in the
    // build tree); the installed program finds it in its library folder.
    Dl_info info{};
    QString folder;
    if (dladdr(reinterpret_cast<const void*>(&libraryPath), &info) != 0 && info.dli_fname)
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

QrCameraPlugin* plugin()
{
    // The QML types and views it registers stay in use. The loader lives as long
    // as the program, not on the heap.
    static QrCameraPlugin* const loaded = [] {
        static QPluginLoader loader(libraryPath());
        return qobject_cast<QrCameraPlugin*>(loadForever(loader, QStringLiteral("qr camera")));
    }();
    return loaded;
}

bool hasCamera()
{
    QrCameraPlugin* camera = plugin();
    return camera && camera->hasCamera();
}

QUrl view()
{
    QrCameraPlugin* camera = plugin();
    return camera ? camera->view() : QUrl();
}

} // namespace QrCamera
