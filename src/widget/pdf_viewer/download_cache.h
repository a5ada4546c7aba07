#pragma once

#include <QString>

#include <QCoro/QCoroTask>

// Files downloaded once and then read from the cache folder: the PDF viewer's
// documents. A stored copy is reused for a week; after that, or when it is gone,
// the file is downloaded again. Names in the folder are the SHA-256 of the URL
// (plus the URL's own short extension, so the system's opener knows the type),
// never text from the URL's path.
class DownloadCache {
public:
    static constexpr qint64 kMaxAgeSeconds = 7 * 24 * 3600;

    // The folder defaults to "downloads" in the application's cache folder.
    explicit DownloadCache(QString directory = {});

    // The local file of the URL, downloaded and stored when there is no fresh
    // copy. A transport failure, a status other than 2xx or a failed write throws;
    // nothing is stored then.
    QCoro::Task<QString> getSingleFile(QString url);

    // Where the URL's copy lives (whether or not it exists).
    QString cachedPath(const QString& url) const;

private:
    QString m_directory;
};
