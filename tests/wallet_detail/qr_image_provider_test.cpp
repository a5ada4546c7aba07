/*
 * Turns wallet addresses and awkward texts into QR images and decodes them again with ZXing,
 * comparing both the text and the error correction level. The provider is called directly, so the
 * test itself cuts the image URL down to the id that a QML engine would pass. Size, white border
 * and the refusal of an oversized text are checked alongside.
 */
#include <gtest/gtest.h>

#include <ZXing/ReadBarcode.h>

#include "screen/wallet_detail/qr_image_provider.h"
#include "wallet_detail_fixture.h"

namespace {

using namespace wallet_detail_test;

struct Decoded {
    QString text;
    QString ecLevel;
};

Decoded decode(const QImage& image)
{
    // Lum expects one byte per pixel. The view only points into gray, so gray has to outlive the
    // read. QImage pads its rows to four bytes, so the stride is passed too: 141 pixels take 144
    // bytes.
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    return {QString::fromStdString(result.text()), QString::fromStdString(result.ecLevel())};
}

// What the receive sheet shows, read back by an independent decoder.
TEST(QrImageProvider, EncodesTheTextAtLevelM)
{
    // The last text has to be decoded exactly once: its %41 travels as %2541, and a second
    // decoding would turn it into A.
    const QString texts[] = {
        kRuvId,
        kEth,
        kBtcMain,
        keystore().getBitcoin(false),
        QStringLiteral("a/b?c#d %41 é"), // characters that the image id percent-encodes
    };
    QrImageProvider provider;
    for (const QString& text : texts) {
        const QString source = QrImageProvider::sourceFor(text);
        ASSERT_TRUE(source.startsWith(QStringLiteral("image://qrcode/")));
        QSize size;
        const QImage image = provider.requestImage(source.mid(15), &size, QSize(280, 280));
        ASSERT_FALSE(image.isNull()) << text.toStdString();
        EXPECT_EQ(size, image.size());
        EXPECT_EQ(image.width(), image.height());
        EXPECT_LE(image.width(), 280);
        EXPECT_GE(image.width(), 140);
        // A white quiet zone around dark modules.
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::white));
        const Decoded decoded = decode(image);
        EXPECT_EQ(decoded.text, text);
        EXPECT_EQ(decoded.ecLevel, QStringLiteral("M"));
    }
    // A text too long for any QR code gives no image.
    QSize size;
    EXPECT_TRUE(provider.requestImage(QString(8000, QLatin1Char('x')), &size, QSize(140, 140)).isNull());
}

} // namespace
