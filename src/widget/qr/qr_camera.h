#pragma once

#include <QString>
#include <QUrl>
#include <QtPlugin>

class QPluginLoader;

// The camera scanner lives in a library of its own, libPexloScanner.so beside the
// program: it alone links Qt Multimedia (and the audio libraries that come with
// it), so a start that never touches the camera loads none of them. The library
// is loaded the first time the camera is asked for, and then holds the QML module
// "Pexlo.Scanner": the scanner view and the type that feeds its camera frames to
// QrScanView.

// What the scanner library offers (implemented there, found through QPluginLoader).
class QrCameraPlugin {
public:
    virtual ~QrCameraPlugin() = default;
    // Whether the system has a camera.
    virtual bool hasCamera() const = 0;
    // The scanner view: a bottom sheet's content that closes with the scanned
    // text, or with nothing on cancel.
    virtual QUrl view() const = 0;
};

#define QrCameraPlugin_iid "com.pexlo.wallet.QrCameraPlugin/1.0"
Q_DECLARE_INTERFACE(QrCameraPlugin, QrCameraPlugin_iid)

namespace QrCamera {

// Where a library installed with the program (by default the scanner's) is looked
// for: beside the program or library this code is part of, or in the installed
// program's library folder.
QString libraryPath(const QString& fileName = QStringLiteral("libPexloScanner.so"));
// Loads `loader`'s library for the rest of the program (never unloaded) and gives
// its object, which then belongs to the application's thread whichever thread
// asked; null when it cannot be loaded (the reason is logged, as `what`).
QObject* loadForever(QPluginLoader& loader, const QString& what);
// The scanner library, loaded on the first call; null when it cannot be (the
// reason is logged once).
QrCameraPlugin* plugin();
// Whether the system has a camera; false without the scanner library.
bool hasCamera();
// The scanner view's URL; empty without the scanner library.
QUrl view();

} // namespace QrCamera
