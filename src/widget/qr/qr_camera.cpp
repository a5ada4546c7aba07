#include "widget/qr/qr_camera.h"

#include <dlfcn.h>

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

QrCameraPlugin* plugin()
{
    // Loaded once and never unloaded: the QML types and views it registers stay
    // in use. The loader lives as long as the program, not on the heap.
    static QrCameraPlugin* const loaded = [] {
        static QPluginLoader loader(libraryPath());
        loader.setLoadHints(QLibrary::PreventUnloadHint);
        auto* instance = qobject_cast<QrCameraPlugin*>(loader.instance());
        if (!instance)
            logPrint(QStringLiteral("qr camera unavailable: ") + loader.errorString());
        return instance;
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
