#pragma once

#include <QImage>
#include <QQuickImageProvider>

// QR codes for QML: "image://qrcode/<percent-encoded text>" draws the text as a QR
// code of error-correction level M in the smallest version that holds it, dark
// modules on white with a quiet zone of four modules.
class QrImageProvider : public QQuickImageProvider {
public:
    static inline const QString kId = QStringLiteral("qrcode");

    QrImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The code of `text` with each module `scale` pixels wide; a null image when
    // the text cannot be encoded (too long).
    static QImage render(const QString& text, int scale);
    // The source URL that shows `text`.
    static QString sourceFor(const QString& text);
    // Adds the provider to the engine unless it has one.
    static void installOn(class QQmlEngine* engine);
};
