#pragma once

#include <QString>
#include <QUrl>
#include <QtPlugin>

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

// Where the scanner library is looked for (see utils/loaded_library.h).
QString libraryPath();
// The scanner library, loaded on the first call; null when it cannot be (the
// reason is logged once).
QrCameraPlugin* plugin();
// Whether the system has a camera; false without the scanner library.
bool hasCamera();
// The scanner view's URL; empty without the scanner library.
QUrl view();

} // namespace QrCamera
