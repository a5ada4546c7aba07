/*
 * Draws QR codes and an EAN-13 barcode as images and packs images into GIF bytes. The GIF path
 * reduces each frame to one palette index per pixel, turns the indices into LZW codes and cuts the
 * result into length-prefixed blocks. No state is kept between calls.
 */
#include "wallet_home/qr_images.h"

#include <memory>

#include <QPainter>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <qrencode.h>

namespace qr_images {

QImage qrCode(const QString& text, int scale, int minSide)
{
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(utf8.size(), reinterpret_cast<const unsigned char*>(utf8.constData()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    // libqrencode returns null when it cannot encode, for instance when the text is too long for a
    // QR code. The caller then gets a null image.
    if (!code)
        return {};
    const int modules = code->width + 8;
    const int side = std::max(modules * scale, minSide);
    // Centres the code with its quiet zone, then steps over the zone. With 21 modules, scale 8 and
    // minSide 300, the code takes 29 * 8 = 232 pixels, so the offset is 34 + 32 = 66.
    const int offset = (side - modules * scale) / 2 + 4 * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Only the lowest bit of a module's byte says whether it is dark; the other bits carry encoder
    // details.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect(offset + x * scale, offset + y * scale, scale, scale, Qt::black);
    painter.end();
    return image;
}

QImage productBarcode()
{
    // Twelve digits are enough: the writer adds the check digit, here 7.
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::EAN13)
                                        .setMargin(20)
                                        .encode(std::string("590123412345"), 400, 160);
    QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

namespace {

// LZW codes of 9 bits with a clear code before the table can grow to 10 bits:
// valid GIF data without compression.
QByteArray lzwUncompressed(const QList<quint8>& indices)
{
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    QByteArray out;
    quint32 buffer = 0;
    int bits = 0;
    // Packs codes lowest bit first. The clear code 256 emits byte 0x00 and leaves one set bit;
    // index 1 then joins it as 0x03, with two bits left over. At most 7 bits remain between calls,
    // so the buffer never needs more than 16.
    const auto put = [&](int code) {
        buffer |= quint32(code) << bits;
        bits += 9;
        while (bits >= 8) {
            out.append(char(buffer & 0xff));
            buffer >>= 8;
            bits -= 8;
        }
    };
    put(kClear);
    int sinceClear = 0;
    for (quint8 index : indices) {
        // The first code after a clear adds no table entry and each later one adds one. After 250
        // codes the entries from 258 reach 506, short of the 512 at which codes widen.
        if (sinceClear == 250) {
            put(kClear);
            sinceClear = 0;
        }
        put(index);
        ++sinceClear;
    }
    put(kEnd);
    if (bits > 0)
        out.append(char(buffer & 0xff));
    return out;
}

// GIF stores numbers low byte first: 300 becomes 0x2C, 0x01.
void appendWord(QByteArray& out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

} // namespace

QByteArray gifOf(const QList<QImage>& frames)
{
    // The list must not be empty, and each frame must be at least as large as the first, whose
    // size is used for all.
    const int width = frames.first().width();
    const int height = frames.first().height();
    QByteArray gif("GIF89a");
    appendWord(gif, width);
    appendWord(gif, height);
    gif.append(char(0xF7)); // global colour table of 256 entries
    gif.append(char(0));
    gif.append(char(0));
    for (int i = 0; i < 256; ++i) {
        const char level = i == 0 ? char(0xff) : char(0); // 0 white, others black
        gif.append(level);
        gif.append(level);
        gif.append(level);
    }
    if (frames.size() > 1) // loop forever
        gif.append(QByteArray::fromHex("21FF0B4E45545343415045322E300301000000"));
    for (const QImage& frame : frames) {
        gif.append(QByteArray::fromHex("21F904000A000000")); // 100 ms per frame
        gif.append(char(0x2C));
        appendWord(gif, 0);
        appendWord(gif, 0);
        appendWord(gif, width);
        appendWord(gif, height);
        gif.append(char(0));
        gif.append(char(8)); // LZW minimum code size
        QList<quint8> indices;
        indices.reserve(width * height);
        const QImage gray = frame.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            const uchar* line = gray.constScanLine(y);
            for (int x = 0; x < width; ++x)
                indices.append(line[x] < 128 ? 1 : 0);
        }
        const QByteArray data = lzwUncompressed(indices);
        // A block's length is a single byte, so it holds at most 255 bytes. The zero byte after
        // the loop ends the frame's data.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            gif.append(char(block.size()));
            gif.append(block);
        }
        gif.append(char(0));
    }
    gif.append(char(0x3B));
    return gif;
}

} // namespace qr_images
