// The scanner library's entry point for QPluginLoader (see widget/qr/qr_camera.h).
#include <QCameraDevice>
#include <QMediaDevices>
#include <QObject>

#include "widget/qr/qr_camera.h"

namespace {

class ScannerPlugin : public QObject, public QrCameraPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QrCameraPlugin_iid)
    Q_INTERFACES(QrCameraPlugin)

public:
    bool hasCamera() const override { return !QMediaDevices::videoInputs().isEmpty(); }
    // The module's files sit in this library's resources below the engine's
    // built-in import folder qrc:/qt-project.org/imports, so that every engine
    // finds "Pexlo.Scanner" once the library is loaded.
    QUrl view() const override
    {
        return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Pexlo/Scanner/QRScanView.qml"));
    }
};

} // namespace

#include "scanner_plugin.moc"
