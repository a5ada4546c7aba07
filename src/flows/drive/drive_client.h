#pragma once

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// The three Google Drive operations the keystore export uses, on the files
// resource of the Drive API version 3, with the access token of a completed
// sign-in. Every failure (no token, a refused or failed request, an unreadable
// reply) ends the operation with an error.
class Encoded {
public:
    // Yields a valid access token (refreshing it when needed); throws when there
    // is none (not signed in, refresh refused).
    using TokenSource = std::function<QCoro::Task<QString>()>;
    // Encodes the text of an uploaded file.
    using Codec = std::function<QByteArray(const QString&)>;

    static inline const QString kFolderMimeType = QStringLiteral("application/vnd.google-apps.folder");
    static inline const QString kJsonMimeType = QStringLiteral("application/json");
    static inline const QString kFileNotFound = QStringLiteral("File not found");

    // `apiBase`: "https://www.googleapis.com" (a setting; tests use a fake).
    Encoded(QUrl apiBase, TokenSource tokens);

    static QByteArray utf8(const QString& text) { return text.toUtf8(); }

    // The ids of the entries with exactly this name that are not in the trash, in
    // the reply's order; fails with "File not found" when there is none.
    QCoro::Task<QStringList> getFileIDWithScope(QString name);
    // A folder at the top of the drive; its id (absent when the reply has none).
    QCoro::Task<std::optional<QString>> createFolder(QString name);
    // Uploads `text`, encoded by `codec`, as a JSON file into the parents (none:
    // the top of the drive); the new file's id or nothing.
    QCoro::Task<std::optional<QString>> createFileWithCoder(QString fileName,
                                                            std::optional<QStringList> parents, QString text,
                                                            Codec codec = &Encoded::utf8);

private:
    QCoro::Task<QByteArray> send(QString method, QUrl url, QByteArray contentType, QByteArray body);

    QUrl m_apiBase;
    TokenSource m_tokens;
    QNetworkAccessManager m_network;
};

// Copies a keystore file into the Drive folder `folderName` (found by name, or
// created at the top of the drive when there is none): the first folder found is
// the parent. Yields the uploaded file's id (absent when the reply has none).
QCoro::Task<std::optional<QString>> copyFileToDriveFolder(Encoded& drive, QString folderName,
                                                          QString fileName, QString contents);
