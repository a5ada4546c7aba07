#pragma once

#include <optional>

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "widget/qr/qr_camera.h"

// The camera QR scanner's logic (QRScanView.qml of the scanner library shows the
// camera and the cancel button; see widget/qr/qr_camera.h). Camera frames arrive
// as pictures through `handleImage`; each is searched for a barcode on a worker
// while the scanner runs. A barcode that is not a QR code is ignored and scanning
// goes on; the first QR code closes the scanner with its text, a text without a
// URI scheme wrapped into the external-interface link. The scanner closes at most
// once: a later code or cancel is dropped.
class QrScanView : public QObject, public QrFrameTaker {
    Q_OBJECT
    QML_NAMED_ELEMENT(QrScanModel)
    Q_INTERFACES(QrFrameTaker)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(bool closed READ closed NOTIFY finished)

public:
    struct Scan {
        QString format; // ZXing's name of the symbology, "QRCode" for a QR code
        QString text;
    };

    // The scanner's result for a scanned text: a text with a URI scheme parsed
    // and written back (scheme in lower case, characters a URI may not hold
    // percent-encoded); anything else as "ruvelant://extinterface?payload=...".
    static QString resultText(const QString& scanned);
    // "ruvelant://extinterface?payload=" + the text as a query component
    // (unreserved characters kept, a space as "+", the rest %XX).
    static QString deepLinkForm(const QString& text);
    // The side of the overlay's cut-out for a screen size.
    Q_INVOKABLE static int cutOutSide(qreal width, qreal height);
    // The first barcode of any symbology in a picture.
    static std::optional<Scan> decodeAny(const QImage& image);

    explicit QrScanView(QObject* parent = nullptr);
    ~QrScanView() override;

    bool paused() const { return m_paused; }
    bool closed() const override { return m_closed; }
    // A frame is being searched.
    bool busy() const { return m_busy; }
    bool takesFrame() const override { return !m_busy && !m_paused && !m_closed; }

    // One camera frame; dropped while a frame is being searched or the
    // scanner is paused or closed.
    void handleImage(const QImage& image) override;
    // A barcode was read: pause, log, ignore it unless it is a QR code (resume
    // at once), otherwise close with its result text.
    void handleScan(const Scan& scan);
    // The cancel button: close without a result.
    Q_INVOKABLE void cancel();

signals:
    void pausedChanged();
    // A barcode was read (any symbology), before it is examined.
    void barcodeRead(const QString& format, const QString& text);
    // The scanner closes: with the result text, or without one (null).
    void finished(const QVariant& result);

private:
    void close(const QVariant& result);
    void setPaused(bool paused);

    bool m_busy = false;
    bool m_paused = false;
    bool m_closed = false;
};
