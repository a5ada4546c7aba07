/*
 * Encodes text with libqrencode and paints it as black squares on a white image. requestImage()
 * decodes the text that sourceFor() put into the URL, renders it at one pixel per module to learn
 * its width, and renders again at the whole scale that suits the requested size.
 */
#include "screen/wallet_detail/qr_image_provider.h"

#include <memory>

#include <QPainter>
#include <QQmlEngine>
#include <QUrl>

#include <qrencode.h>

namespace {
constexpr int kQuietModules = 4;
} // namespace

QrImageProvider::QrImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage QrImageProvider::render(const QString& text, int scale)
{
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library choose the size. The pointer frees the code on every way out.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    scale = std::max(1, scale);
    const int modules = code->width;
    // The quiet zone counts on both sides: 21 modules at scale 4 give (21 + 8) * 4 = 116 pixels.
    const int side = (modules + 2 * kQuietModules) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each module byte: dark.
            if (code->data[y * modules + x] & 1)
                painter.fillRect((x + kQuietModules) * scale, (y + kQuietModules) * scale, scale, scale,
                                 Qt::black);
        }
    }
    return image;
}

QImage QrImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QString text = QUrl::fromPercentEncoding(id.toUtf8());
    QImage probe = render(text, 1);
    if (probe.isNull()) {
        if (size)
            *size = QSize();
        return probe;
    }
    const int wanted = std::max(requestedSize.width(), requestedSize.height());
    // Division rounds down to whole pixels per module, so the image may be smaller than asked: 200
    // wanted for a 29-pixel probe gives scale 6 and 174 pixels. Without a requested size the scale
    // is 4.
    const int scale = wanted > 0 ? std::max(1, wanted / probe.width()) : 4;
    QImage image = scale == 1 ? probe : render(text, scale);
    if (size)
        *size = image.size();
    return image;
}

QString QrImageProvider::sourceFor(const QString& text)
{
    return QStringLiteral("image://") + kId + QLatin1Char('/') +
           QString::fromUtf8(QUrl::toPercentEncoding(text));
}

void QrImageProvider::installOn(QQmlEngine* engine)
{
    // The engine takes ownership of the provider.
    if (engine && !engine->imageProvider(kId))
        engine->addImageProvider(kId, new QrImageProvider());
}
