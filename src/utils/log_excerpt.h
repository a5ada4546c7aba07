#pragma once

#include <QByteArray>
#include <QString>

// How an outside payload (a link, a decoded order) appears in a log line: the
// text itself when it has at most `logExcerptChars` characters, otherwise its
// first `logExcerptChars` characters followed by its length and a hash.
constexpr int logExcerptChars = 200;
QString logExcerpt(const QString& text);
// What a log line shows of bytes that must not be logged: their length and a hash.
QString logDigest(const QByteArray& bytes);
