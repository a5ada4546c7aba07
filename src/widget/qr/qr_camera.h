#pragma once

#include <QImage>
#include <QString>
#include <QUrl>
#include <QtPlugin>

// The camera scanner lives in a library of its own, libPexloScanner.so in the
// program's private library folder: it alone links Qt Multimedia (and the audio
// libraries that come with it), so a start that never touches the camera loads none
// of them. The library is loaded the first time the camera is asked for, and then
// holds the QML module "Pexlo.Scanner": the scanner view and the type that feeds
// its camera frames to the scan view (QrScanView) through QrFrameTaker. It links
// nothing of the program: it sees the program's objects only through the
// interfaces below.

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

// What the scanner library hands the camera's frames to (QrScanView, as the
// scanner view's "scanner").
class QrFrameTaker {
public:
    virtual ~QrFrameTaker() = default;
    // Whether a frame given now would be searched: false while one is searched,
    // while paused and once closed. Frames are converted to pictures only then.
    virtual bool takesFrame() const = 0;
    // Whether the scanner has closed; it takes no frame again.
    virtual bool closed() const = 0;
    // One camera frame as a picture.
    virtual void handleImage(const QImage& image) = 0;
};

#define QrFrameTaker_iid "com.pexlo.wallet.QrFrameTaker/1.0"
Q_DECLARE_INTERFACE(QrFrameTaker, QrFrameTaker_iid)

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
