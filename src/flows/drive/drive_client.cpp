/*
 * Talks to the Drive REST interface for the keystore export: it looks up a folder, creates one and
 * uploads a file. Each operation builds its address with endpoint() and goes through send(), which
 * adds the access token and turns transport errors and statuses outside 2xx into exceptions, so
 * the operations parse only successful replies. copyFileToDriveFolder() chains them: the folder's
 * id from the lookup or the creation becomes the parent of the upload.
 */
#include "flows/drive/drive_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRandomGenerator>

#include <memory>
#include <stdexcept>

namespace {

QUrl endpoint(const QUrl& base, const QString& path, const QList<QPair<QString, QString>>& query)
{
    QUrl url = base;
    // One trailing slash of the base is dropped because `path` starts with its own: "/fake/" and
    // "/drive/v3/files" give "/fake/drive/v3/files".
    url.setPath(base.path().chopped(base.path().endsWith(QLatin1Char('/')) ? 1 : 0) + path);
    QStringList items;
    // Values are encoded before joining, so an "&" or "=" inside one cannot split the query:
    // "trashed=false" becomes "trashed%3Dfalse". Keys are appended as they are and must need no
    // encoding.
    for (const auto& [key, value] : query)
        items.append(key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

std::optional<QString> idOf(const QByteArray& reply)
{
    // Text that is not a JSON object parses to an empty object, so an unreadable reply, a missing
    // id and an id that is not a string all end as nullopt.
    const QJsonValue id = QJsonDocument::fromJson(reply).object().value(QStringLiteral("id"));
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    return id.toString();
}

} // namespace

Encoded::Encoded(QUrl apiBase, TokenSource tokens)
    : m_apiBase(std::move(apiBase)), m_tokens(std::move(tokens))
{
}

QCoro::Task<QByteArray> Encoded::send(QString method, QUrl url, QByteArray contentType, QByteArray body)
{
    if (!m_tokens)
        throw std::runtime_error("Drive: not signed in");
    // The token is asked for on every request, which gives the source a chance to refresh it
    // between the steps of a longer export.
    const QString token = co_await m_tokens();
    if (token.isEmpty())
        throw std::runtime_error("Drive: not signed in");
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    request.setTransferTimeout(60'000);
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    std::unique_ptr<QNetworkReply> reply(method == QLatin1String("GET") ? m_network.get(request)
                                                                        : m_network.post(request, body));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = reply->readAll();
    // The status is 0 when no HTTP answer arrived, and then the network layer's text is the only
    // explanation. Qt also sets an error for answers such as 404; those go on to the next check,
    // where the service's own message can be read from the body.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw std::runtime_error(("Drive: " + reply->errorString()).toStdString());
    if (status < 200 || status >= 300) {
        const QString message = QJsonDocument::fromJson(data)
                                    .object()
                                    .value(QStringLiteral("error"))
                                    .toObject()
                                    .value(QStringLiteral("message"))
                                    .toString();
        // A 404 with the message "Gone" gives "Drive: HTTP 404 Gone". Without a readable message
        // the trailing space is trimmed and "Drive: HTTP 404" remains.
        throw std::runtime_error(
            QStringLiteral("Drive: HTTP %1 %2").arg(status).arg(message.left(200)).trimmed().toStdString());
    }
    co_return data;
}

QCoro::Task<QStringList> Encoded::getFileIDWithScope(QString name)
{
    const QString query = QStringLiteral("name='") + name + QStringLiteral("' and trashed=false");
    const QUrl url = endpoint(m_apiBase, QStringLiteral("/drive/v3/files"),
                              {{QStringLiteral("q"), query},
                               {QStringLiteral("spaces"), QStringLiteral("drive")},
                               {QStringLiteral("fields"), QStringLiteral("files(id)")}});
    const QByteArray reply = co_await send(QStringLiteral("GET"), url, {}, {});
    QStringList ids;
    for (const QJsonValue& file :
         QJsonDocument::fromJson(reply).object().value(QStringLiteral("files")).toArray()) {
        const QString id = file.toObject().value(QStringLiteral("id")).toString();
        if (!id.isEmpty())
            ids.append(id);
    }
    // A reply that cannot be parsed yields no ids either and ends with this same error. A returned
    // list therefore has at least one id, which copyFileToDriveFolder() relies on when it takes
    // the first.
    if (ids.isEmpty())
        throw std::runtime_error(kFileNotFound.toStdString());
    co_return ids;
}

QCoro::Task<std::optional<QString>> Encoded::createFolder(QString name)
{
    const QJsonObject metadata{{QStringLiteral("name"), name}, {QStringLiteral("mimeType"), kFolderMimeType}};
    const QUrl url = endpoint(m_apiBase, QStringLiteral("/drive/v3/files"),
                              {{QStringLiteral("fields"), QStringLiteral("id")}});
    const QByteArray reply = co_await send(QStringLiteral("POST"), url, "application/json; charset=UTF-8",
                                           QJsonDocument(metadata).toJson(QJsonDocument::Compact));
    co_return idOf(reply);
}

QCoro::Task<std::optional<QString>>
Encoded::createFileWithCoder(QString fileName, std::optional<QStringList> parents, QString text, Codec codec)
{
    QJsonObject metadata{{QStringLiteral("name"), fileName}, {QStringLiteral("mimeType"), kJsonMimeType}};
    // Without this field the file lands at the top of the drive, so an absent list must leave the
    // field out.
    if (parents)
        metadata.insert(QStringLiteral("parents"), QJsonArray::fromStringList(*parents));
    const QByteArray content = codec ? codec(text) : text.toUtf8();
    // The boundary must not occur inside either part, hence the 64 random bits, written in
    // hexadecimal. The same text has to appear in the Content-Type header of the request below.
    const QByteArray boundary = "pexlo-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray body;
    body += "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n";
    body += QJsonDocument(metadata).toJson(QJsonDocument::Compact);
    // The line break before "--" belongs to the delimiter, not to the part it ends, so the content
    // arrives without an added line. The length counts encoded bytes, not characters: "é" in UTF-8
    // counts as 2.
    body += "\r\n--" + boundary +
            "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(content.size()) +
            "\r\n\r\n";
    body += content;
    body += "\r\n--" + boundary + "--\r\n";
    const QUrl url = endpoint(m_apiBase, QStringLiteral("/upload/drive/v3/files"),
                              {{QStringLiteral("uploadType"), QStringLiteral("multipart")},
                               {QStringLiteral("fields"), QStringLiteral("id")}});
    const QByteArray reply =
        co_await send(QStringLiteral("POST"), url, "multipart/related; boundary=" + boundary, body);
    co_return idOf(reply);
}

QCoro::Task<std::optional<QString>> copyFileToDriveFolder(Encoded& drive, QString folderName,
                                                          QString fileName, QString contents)
{
    std::optional<QString> folderId;
    bool found = false;
    try {
        folderId = (co_await drive.getFileIDWithScope(folderName)).value(0);
        found = true;
    } catch (const std::exception&) {
        // No such folder (or the lookup failed): make one below.
    }
    // Creation waits until after the try block because co_await cannot stand in a catch handler.
    // An exception from it is not caught, so the copy ends without an upload.
    if (!found)
        folderId = co_await drive.createFolder(folderName);
    // If the new folder's reply held no id, the parents stay absent and the file is still
    // uploaded, at the top of the drive.
    std::optional<QStringList> parents;
    if (folderId)
        parents = QStringList{*folderId};
    // No existing file of this name is looked up, so copying the same export twice leaves two
    // files in the folder.
    co_return co_await drive.createFileWithCoder(fileName, parents, contents);
}
