#pragma once

#include <QColor>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Where an IconLabelWidget's image comes from.
class ImageContentType : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ImageContentType holds only names")
public:
    enum Type {
        ASSET_RASTER,   // a picture among the application's resources
        LOCAL_RASTER,   // a picture file on this machine
        NETWORK_RASTER, // a picture downloaded from a URL
        ASSET_VECTOR,   // an SVG among the application's resources
        ICONS,          // an icon glyph (IconContent) or, for ImageContent, a plain box
    };
    Q_ENUM(Type)
};

// The image of an IconLabelWidget: `type`, `size` (absent: natural size),
// `path` (resource path, file path or URL, by type) and an optional tint.
class ImageContent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ImageContentType::Type type READ type WRITE setType NOTIFY changed)
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // The QML source for `path`: "qrc:" for resources, "file:" for local files,
    // the URL itself for network pictures.
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(QString glyph READ glyph NOTIFY changed)

public:
    explicit ImageContent(QObject* parent = nullptr) : QObject(parent) {}

    ImageContentType::Type type() const { return m_type; }
    void setType(ImageContentType::Type type)
    {
        m_type = type;
        emit changed();
    }
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& size)
    {
        m_size = size;
        emit changed();
    }
    QString path() const { return m_path; }
    void setPath(const QString& path)
    {
        m_path = path;
        emit changed();
    }
    QColor color() const { return m_color; }
    void setColor(const QColor& color)
    {
        m_color = color;
        emit changed();
    }
    virtual QString glyph() const { return {}; }

    QString source() const;

signals:
    void changed();

protected:
    ImageContentType::Type m_type = ImageContentType::ASSET_RASTER;
    QSizeF m_size{-1, -1};
    QString m_path;
    QColor m_color;
};

// An icon glyph of the icon font (Material Icons ligature names such as
// "arrow_back", or the glyph's character), `side` pixels square, in `color`.
class IconContent : public ImageContent {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY changed)
    Q_PROPERTY(qreal side READ side WRITE setSide NOTIFY changed)

public:
    explicit IconContent(QObject* parent = nullptr) : ImageContent(parent)
    {
        m_type = ImageContentType::ICONS;
        m_size = {24, 24};
    }

    QString icon() const { return m_icon; }
    void setIcon(const QString& icon)
    {
        m_icon = icon;
        emit changed();
    }
    qreal side() const { return m_size.width(); }
    void setSide(qreal side)
    {
        m_size = {side, side};
        emit changed();
    }
    QString glyph() const override { return m_icon; }

private:
    QString m_icon;
};
