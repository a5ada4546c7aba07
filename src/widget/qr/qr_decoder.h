#pragma once

#include <QString>
#include <QtPlugin>

// Barcodes are read by ZXing-cpp in a library of its own, libPexloQrDecoder.so in
// the program's plugin folder (built from src/scanner/): a start that reads no barcode
// does not load ZXing. The library is loaded the first time a picture or a camera
// frame is searched.

// What the decoder library offers (implemented there, found through QPluginLoader).
class QrDecoderPlugin {
public:
    // A search's outcome: the code's symbology ("QRCode" for a QR code, ZXing's
    // name) and text, or ZXing's reason for finding none.
    struct Result {
        bool found = false;
        QString format;
        QString text;
        QString error;
    };
    enum class Search {
        // One QR code in a picture a user chose: local-average binarizer, no
        // extra effort, not a pure code, no character-set hint.
        QrCodeInPicture,
        // The first barcode of any symbology in a camera frame, no extra effort.
        AnyInFrame,
    };

    virtual ~QrDecoderPlugin() = default;
    // Searches an 8-bit luminance plane.
    virtual Result decode(const uchar* plane, int width, int height, int bytesPerLine,
                          Search search) const = 0;
};

#define QrDecoderPlugin_iid "com.pexlo.wallet.QrDecoderPlugin/1.0"
Q_DECLARE_INTERFACE(QrDecoderPlugin, QrDecoderPlugin_iid)

namespace QrDecoder {

// Searches a luminance plane, loading the decoder library on the first call from
// any thread (utils/loaded_library.h); without the library, nothing is found and
// the error says why (the reason it could not be loaded is logged once).
QrDecoderPlugin::Result decode(const uchar* plane, int width, int height, int bytesPerLine,
                               QrDecoderPlugin::Search search);

} // namespace QrDecoder
