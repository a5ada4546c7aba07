#pragma once

// Shared by the fuzz targets: the input as text or JSON, and the rule that a reader
// may end only with the errors its header documents. Any other exception escapes
// the target, and libFuzzer reports it as a crash.
#include <cstddef>
#include <cstdint>
#include <exception>

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

namespace fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Runs `read`; an exception of one of the `Allowed` types is the reader's
// documented refusal and is dropped, any other goes on.
template <typename... Allowed, typename F> void expectOnly(F&& read)
{
    try {
        read();
    } catch (const std::exception& e) {
        if (!(... || (dynamic_cast<const Allowed*>(&e) != nullptr)))
            throw;
    }
}

} // namespace fuzz
