#pragma once

#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include "widget/qr/qr_camera.h"

// Hands the camera's frames (from `videoSink`, the VideoOutput's sink) to the
// scanner (`scanner`, an object that offers QrFrameTaker: the scan view) as
// pictures. A frame is converted only when the scanner takes it: not while it
// searches a frame, is paused or has closed. Once the scanner has closed, the sink
// is let go and no frame is looked at.
class QrScanFrames : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* scanner READ scanner WRITE setScanner NOTIFY scannerChanged)
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)

public:
    explicit QrScanFrames(QObject* parent = nullptr);
    ~QrScanFrames() override;

    QObject* scanner() const { return m_scanner; }
    // An object without QrFrameTaker is kept as the property's value but takes no
    // frame.
    void setScanner(QObject* scanner);
    QVideoSink* videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink* sink);

    void handleFrame(const QVideoFrame& frame);

signals:
    void scannerChanged();
    void videoSinkChanged();

private:
    // The scanner's interface while it exists, else null.
    QrFrameTaker* taker() const;
    void connectSink();

    QPointer<QObject> m_scanner;
    QrFrameTaker* m_taker = nullptr;
    QPointer<QVideoSink> m_sink;
};
