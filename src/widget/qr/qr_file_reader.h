#pragma once

#include <optional>

#include <QImage>
#include <QString>

#include <QCoro/QCoroTask>

// Reading the QR code of a picture file. The file is read, decoded (the format
// recognised from the content; the first frame of an animation), turned into a
// luminance plane and searched for one QR code on a short-lived worker thread;
// the UI thread only waits for the one outcome.
class QrFileReader {
public:
    // What the worker sends back: the code's text, or an error.
    struct Outcome {
        std::optional<QString> text;
        QString error;
    };

    static inline const QString kNotAnImage = QStringLiteral("Failed to open file.");

    // The text of the QR code in the picture at `path`; nothing when the file
    // cannot be read, is no picture or holds no readable QR code.
    static QCoro::Task<std::optional<QString>> readFile(QString path);

    // The worker's steps, callable on any thread.
    static Outcome decodeFile(const QString& path);
    static Outcome decodeImage(const QImage& image);
    // One QR code in an 8-bit luminance plane: hybrid binarizer, no extra effort,
    // not a pure code, no character-set hint.
    static Outcome decodeLuminance(const uchar* plane, int width, int height, int bytesPerLine);
    // The luminance plane of a picture; transparent parts read as white.
    static QImage luminancePlane(const QImage& image);
};
