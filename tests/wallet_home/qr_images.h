#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// Pictures of codes made by the tests themselves: QR codes rendered with
// libqrencode, a product barcode from ZXing's writer, and GIF files (Qt writes
// no GIF) in a minimal encoder.
namespace qr_images {

// A black-on-white QR code of `text`, `scale` pixels per module, with a
// four-module quiet zone; at least `minSide` pixels on each side (centred).
QImage qrCode(const QString& text, int scale = 8, int minSide = 0);
// An EAN-13 product barcode.
QImage productBarcode();
// A two-colour GIF file of one or more frames (black where the frame is dark).
QByteArray gifOf(const QList<QImage>& frames);

} // namespace qr_images
