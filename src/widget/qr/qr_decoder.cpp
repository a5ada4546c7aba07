#include "widget/qr/qr_decoder.h"

#include <QPluginLoader>

#include "widget/qr/qr_camera.h"

namespace QrDecoder {

QString libraryPath()
{
    return QrCamera::libraryPath(QStringLiteral("libPexloQrDecoder.so"));
}

const QrDecoderPlugin* plugin()
{
    // The loader lives as long as the program; a worker searching a picture may
    // be the first to ask.
    static const QrDecoderPlugin* const loaded = [] {
        static QPluginLoader loader(libraryPath());
        return qobject_cast<QrDecoderPlugin*>(QrCamera::loadForever(loader, QStringLiteral("qr decoder")));
    }();
    return loaded;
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
