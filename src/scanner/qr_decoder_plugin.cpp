// The barcode reader's library (libPexloQrDecoder.so): ZXing-cpp behind the
// interface of widget/qr/qr_decoder.h, found through QPluginLoader.
#include <QObject>

#include <ZXing/ReadBarcode.h>

#include "widget/qr/qr_decoder.h"

namespace {

class QrDecoderLibrary : public QObject, public QrDecoderPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QrDecoderPlugin_iid)
    Q_INTERFACES(QrDecoderPlugin)

public:
    Result decode(const uchar* plane, int width, int height, int bytesPerLine, Search search) const override
    {
        // Both searches skip the slower extra effort and the rotated attempts. Only a picture
        // search narrows the formats to QR; it also says the code may be surrounded by other
        // content and thresholds locally, which copes with uneven light.
        ZXing::DecodeHints hints;
        hints.setTryHarder(false).setTryRotate(false);
        if (search == Search::QrCodeInPicture) {
            hints.setFormats(ZXing::BarcodeFormat::QRCode)
                .setIsPure(false)
                .setBinarizer(ZXing::Binarizer::LocalAverage);
        }
        // The view borrows the plane without copying, so the pixels must stay valid until this
        // call returns. Rows may be padded: a width of 638 can have 640 bytes per line.
        const ZXing::ImageView view(plane, width, height, ZXing::ImageFormat::Lum, bytesPerLine);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (result.isValid()) {
            return {true,
                    QString::fromStdString(ZXing::ToString(result.format())),
                    QString::fromStdString(result.text()),
                    {}};
        }
        // An error here means a symbol was found but could not be read.
        return {false,
                {},
                {},
                result.error() ? QString::fromStdString(ZXing::ToString(result.error()))
                               : QStringLiteral("NotFound")};
    }
};

} // namespace

#include "qr_decoder_plugin.moc"
