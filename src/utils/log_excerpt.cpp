/*
 * Keeps log lines short by cutting or replacing a payload and identifying it by its size and the
 * first 16 hex digits of its SHA-256 hash.
 */
#include "utils/log_excerpt.h"

#include <QCryptographicHash>

QString logDigest(const QByteArray& bytes)
{
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("<%1 bytes, sha256 %2>").arg(bytes.size()).arg(QString::fromLatin1(hash));
}

QString logExcerpt(const QString& text)
{
    // Exactly 200 characters pass whole; 201 are cut to 200.
    if (text.size() <= logExcerptChars)
        return text;
    return text.left(logExcerptChars) + QStringLiteral("... ") +
           QStringLiteral("<%1 characters, sha256 %2>")
               .arg(text.size())
               .arg(QString::fromLatin1(
                   QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16)));
}
