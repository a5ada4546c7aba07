/*
 * Turns a picture id into a resource path, loads that SVG and paints it into a new transparent
 * image. A refused id, a failed load and a picture without a size all end in a null image. The
 * renderer is local to each request, so requests share no state.
 */
#include "widget/vector_image/vector_image_provider.h"

#include <algorithm>

#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>

VectorImageProvider::VectorImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QString VectorImageProvider::resourceFor(const QString& id)
{
    const bool plain = !id.isEmpty() && id.endsWith(QStringLiteral(".svg")) &&
                       std::all_of(id.begin(), id.end(),
                                   [](QChar c) {
                                       // No slash passes, so an id cannot leave the folder:
                                       // "a.svg" is accepted, "b/a.svg" gives an empty string.
                                       return c.isLetterOrNumber() || c == QLatin1Char('_') ||
                                              c == QLatin1Char('-') || c == QLatin1Char('.');
                                   }) &&
                       !id.contains(QStringLiteral(".."));
    return plain ? QStringLiteral(":/resources/images/vector/") + id : QString();
}

QImage VectorImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QString resource = resourceFor(id);
    QSvgRenderer renderer;
    // The size check also protects the divisions by the natural width and height below.
    if (resource.isEmpty() || !renderer.load(resource) || renderer.defaultSize().isEmpty()) {
        if (size)
            *size = QSize();
        return {};
    }
    // Scaled to the size asked for, keeping the picture's proportions; a side left
    // at zero follows the other.
    const QSize natural = renderer.defaultSize();
    // A 40 by 20 picture asked for at 100 by 100 becomes 100 by 50, as it does for width 100
    // alone. qMax keeps a very thin picture from rounding down to zero pixels.
    QSize target = natural;
    if (requestedSize.width() > 0 && requestedSize.height() > 0)
        target = natural.scaled(requestedSize, Qt::KeepAspectRatio);
    else if (requestedSize.width() > 0)
        target =
            QSize(requestedSize.width(), qMax(1, natural.height() * requestedSize.width() / natural.width()));
    else if (requestedSize.height() > 0)
        target = QSize(qMax(1, natural.width() * requestedSize.height() / natural.height()),
                       requestedSize.height());

    QImage image(target, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show wherever the picture paints
    // nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (size)
        *size = image.size();
    return image;
}

void VectorImageProvider::installOn(QQmlEngine* engine)
{
    // The engine takes ownership of the provider.
    if (engine && !engine->imageProvider(kId))
        engine->addImageProvider(kId, new VectorImageProvider());
}
