#include "widget/qr/qr_decoder.h"

#include "utils/loaded_library.h"

namespace QrDecoder {

QrDecoderPlugin::Result decode(const uchar* plane, int width, int height, int bytesPerLine,
                               QrDecoderPlugin::Search search)
{
    // A worker searching a picture may be the first to ask.
    const QrDecoderPlugin* decoder =
        LoadedLibrary::instance<QrDecoderPlugin>("libPexloQrDecoder.so", "qr decoder");
    if (!decoder)
        return {false, {}, {}, QStringLiteral("The barcode reader could not be loaded.")};
    return decoder->decode(plane, width, height, bytesPerLine, search);
}

} // namespace QrDecoder
