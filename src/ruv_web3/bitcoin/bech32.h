#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

// Bech32 and Bech32m strings and the segregated-witness addresses written in them.
namespace btc {

namespace Bech32 {

enum class Encoding { Bech32, Bech32m };

struct Decoded {
    Encoding encoding;
    QString hrp;              // lower case
    std::vector<quint8> data; // 5-bit groups, checksum removed
};

// Checks length, character set, case and checksum; none on any fault.
std::optional<Decoded> decode(const QString& text);

} // namespace Bech32

struct SegwitProgram {
    int version = 0;    // 0..16
    QByteArray program; // 2..40 bytes; 20 or 32 for version 0
};

namespace SegwitAddress {

// Decodes a segregated-witness address whose human-readable part is one of
// "bc" and "tb": version 0 must use Bech32, versions 1 to 16 Bech32m. None
// for anything else.
std::optional<SegwitProgram> decode(const QString& address);

} // namespace SegwitAddress

} // namespace btc
