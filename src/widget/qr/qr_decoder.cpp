#include "widget/qr/qr_decoder.h"

#include <QCoreApplication>
#include <QPluginLoader>

#include "utils/log_print.h"
#include "widget/qr/qr_camera.h"

namespace QrDecoder {

QString libraryPath()
{
    return QrCamera::libraryPath(QStringLiteral("libPexloQrDecoder.so"));
}

const QrDecoderPlugin* plugin()
{
    // Loaded once and never unloaded; the loader lives as long as the program.
    // Its object belongs to the application's thread, whichever thread (a
    // worker searching a picture) loaded it.
    static const QrDecoderPlugin* const loaded = [] {
        static QPluginLoader loader(libraryPath());
        loader.setLoadHints(QLibrary::PreventUnloadHint);
        QObject* object = loader.instance();
        if (object && QCoreApplication::instance())
            object->moveToThread(QCoreApplication::instance()->thread());
        auto* instance = qobject_cast<QrDecoderPlugin*>(object);
        if (!instance)
            logPrint(QStringLiteral("qr decoder unavailable: ") + loader.errorString());
        return instance;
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
