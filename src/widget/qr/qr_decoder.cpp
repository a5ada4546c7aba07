#include "widget/qr/qr_decoder.h"

#include "utils/loaded_library.h"

namespace QrDecoder {

QString libraryPath()
{
    return LoadedLibrary::path(QStringLiteral("libPexloQrDecoder.so"));
}

const QrDecoderPlugin* plugin()
{
    // A worker searching a picture may be the first to ask.
    return LoadedLibrary::instance<QrDecoderPlugin>("libPexloQrDecoder.so", "qr decoder");
}

QrDecoderPlugin::Result decode(const uchar* plane, int width, int height, int bytesPerLine,
                               QrDecoderPlugin::Search search)
{
    const QrDecoderPlugin* decoder = plugin();
    if (!decoder)
        return {false, {}, {}, QStringLiteral("The barcode reader could not be loaded.")};
    return decoder->decode(plane, width, height, bytesPerLine, search);
}

} // namespace QrDecoder
