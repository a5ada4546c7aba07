#pragma once

#include <QImage>
#include <QQuickImageProvider>

// The application's vector pictures for QML: "image://vector/<file>.svg" draws
// resources/images/vector/<file>.svg at the size asked for (the image's source size
// times the screen's pixel ratio), or at its own size when none is asked.
//
// The first picture Qt Quick reads from a file has it list every image format it
// could read, which loads every image plugin Qt has (JPEG, GIF, ICO and their
// libraries) for the life of the process. The pictures of the first screens come
// through here instead, so that a start draws them without loading any of that.
class VectorImageProvider : public QQuickImageProvider {
public:
    static inline const QString kId = QStringLiteral("vector");

    VectorImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The resource a picture's id names; empty for an id that names no file of the
    // folder (a path, "..", anything but a plain .svg file name).
    static QString resourceFor(const QString& id);
    // Adds the provider to the engine unless it has one.
    static void installOn(class QQmlEngine* engine);
};
