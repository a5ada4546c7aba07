#pragma once

#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

#include "widget/qr/qr_scan_view.h"

// Hands the camera's frames (from `videoSink`, the VideoOutput's sink) to the
// scanner as pictures. A frame is converted only when the scanner takes it: not
// while it searches a frame, is paused or has closed. After the scanner closes,
// no frame is looked at.
class QrScanFrames : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QrScanView* scanner READ scanner WRITE setScanner NOTIFY scannerChanged)
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)

public:
    explicit QrScanFrames(QObject* parent = nullptr);
    ~QrScanFrames() override;

    QrScanView* scanner() const { return m_scanner; }
    void setScanner(QrScanView* scanner);
    QVideoSink* videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink* sink);

    void handleFrame(const QVideoFrame& frame);

signals:
    void scannerChanged();
    void videoSinkChanged();

private:
    void connectSink();

    QPointer<QrScanView> m_scanner;
    QPointer<QVideoSink> m_sink;
};
