/*
 * Turns a typed image path into the source string QML loads; an empty string means there is
 * nothing to load.
 */
#include "widget/image_content.h"

#include <QUrl>

QString ImageContent::source() const
{
    switch (m_type) {
    case ImageContentType::ASSET_RASTER:
    case ImageContentType::ASSET_VECTOR:
        // ":/a.png" becomes "qrc:/a.png", and a "qrc:" path stays as it is. The line below maps
        // both "a.png" and "/a.png" to "qrc:/a.png".
        if (m_path.startsWith(QStringLiteral("qrc:")) || m_path.startsWith(QStringLiteral(":/")))
            return m_path.startsWith(QLatin1Char(':')) ? QStringLiteral("qrc") + m_path : m_path;
        return QStringLiteral("qrc:/") + (m_path.startsWith(QLatin1Char('/')) ? m_path.mid(1) : m_path);
    case ImageContentType::LOCAL_RASTER:
        // Builds a file URL, so that characters such as "#" in a name are escaped instead of
        // starting a fragment.
        return QUrl::fromLocalFile(m_path).toString();
    case ImageContentType::NETWORK_RASTER: {
        // Addresses come from outside services: only web addresses are loaded,
        // never a local file or resource named by one.
        const QUrl url(m_path);
        const QString scheme = url.scheme().toLower();
        return (scheme == QStringLiteral("https") || scheme == QStringLiteral("http")) ? url.toString()
                                                                                       : QString();
    }
    case ImageContentType::ICONS:
        return {};
    }
    return {};
}
