/*
 * Turns a picture file into the text of one QR code. readFile moves the work to a worker thread,
 * where the file's bytes become an image, the image an 8-bit grey plane, and the plane goes to the
 * barcode decoder. A step that fails ends the chain with an Outcome that has no text and carries
 * an error. Nothing is kept between calls.
 */
#include "widget/qr/qr_file_reader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "utils/log_print.h"
#include "widget/qr/qr_decoder.h"

QCoro::Task<std::optional<QString>> QrFileReader::readFile(QString path)
{
    // The worker shares nothing with this thread: it gets the path and sends back
    // one outcome.
    const Outcome outcome = co_await QtConcurrent::run([path] { return decodeFile(path); });
    // The error text is dropped here, so the caller sees a missing value whatever the cause.
    co_return outcome.text;
}

QrFileReader::Outcome QrFileReader::decodeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, file.errorString()};
    QByteArray bytes = file.readAll();
    file.close();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The bytes decide the format, so a PNG named .jpg still opens.
    reader.setDecideFormatFromContent(true);
    if (reader.format().isEmpty())
        return {std::nullopt, kNotAnImage};
    const QImage image = reader.read(); // the first frame
    if (image.isNull())
        return {std::nullopt, reader.errorString()};
    return decodeImage(image);
}

QImage QrFileReader::luminancePlane(const QImage& image)
{
    // The grey format has no alpha, so transparent pixels stored as black would come out dark;
    // painting the picture over white first makes them 255.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_Grayscale8);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

QrFileReader::Outcome QrFileReader::decodeImage(const QImage& image)
{
    const QImage plane = luminancePlane(image);
    // QImage pads its rows to 4 bytes, so the stride goes along with the width: a grey row of 101
    // pixels takes 104 bytes.
    return decodeLuminance(plane.constBits(), plane.width(), plane.height(),
                           static_cast<int>(plane.bytesPerLine()));
}

QrFileReader::Outcome QrFileReader::decodeLuminance(const uchar* plane, int width, int height,
                                                    int bytesPerLine)
{
    const QrDecoderPlugin::Result result =
        QrDecoder::decode(plane, width, height, bytesPerLine, QrDecoderPlugin::Search::QrCodeInPicture);
    if (result.found)
        return {result.text, {}};
    logPrint(QStringLiteral("[QrFileReader] ") + result.error);
    return {std::nullopt, result.error};
}
