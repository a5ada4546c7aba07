/*
 * Maps a URL to a file in one folder and downloads it only when no fresh copy is there. Lookup and
 * storing both go through cachedPath, which hashes the whole URL text, so two URLs that differ
 * only in their query get separate files.
 */
#include "widget/pdf_viewer/download_cache.h"

#include <stdexcept>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "ruv_web3/core/http_client.h"

DownloadCache::DownloadCache(QString directory) : m_directory(std::move(directory))
{
    if (m_directory.isEmpty())
        m_directory = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                          .filePath(QStringLiteral("downloads"));
}

QString DownloadCache::cachedPath(const QString& url) const
{
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
    // Only the last suffix of the path counts, without the query: /a/Report.PDF?x=1 gives the hash
    // plus .pdf, while a suffix over 8 characters or with other signs is dropped.
    static const QRegularExpression shortExtension(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    const QString suffix = QFileInfo(QUrl(url).path()).suffix();
    return QDir(m_directory)
        .filePath(shortExtension.match(suffix).hasMatch() ? hash + QLatin1Char('.') + suffix.toLower()
                                                          : hash);
}

QCoro::Task<QString> DownloadCache::getSingleFile(QString url)
{
    const QString path = cachedPath(url);
    const QFileInfo cached(path);
    // A copy aged 604799 s is still fresh, one aged 604800 s is not.
    if (cached.isFile() && cached.lastModified().secsTo(QDateTime::currentDateTime()) < kMaxAgeSeconds)
        co_return path;

    const QUrl address(url);
    if (!address.isValid() || address.scheme().isEmpty())
        throw std::runtime_error("not a download address");
    const ruv_web3::HttpResponse response =
        co_await ruv_web3::sendHttpRequest(nullptr, "GET", QNetworkRequest(address));
    if (response.statusCode < 200 || response.statusCode > 299)
        throw std::runtime_error("download failed with status " + std::to_string(response.statusCode));

    QDir().mkpath(m_directory);
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
    // leaves an older copy untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(response.bodyBytes) != response.bodyBytes.size() ||
        !file.commit())
        throw std::runtime_error("cannot store the download: " + file.errorString().toStdString());
    co_return path;
}
