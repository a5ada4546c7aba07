#include "widget/qr/qr_camera.h"

#include "utils/loaded_library.h"

namespace QrCamera {

QString libraryPath()
{
    return LoadedLibrary::path(QStringLiteral("libPexloScanner.so"));
}

QrCameraPlugin* plugin()
{
    // The QML types and views it registers stay in use.
    return LoadedLibrary::instance<QrCameraPlugin>("libPexloScanner.so", "qr camera");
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
