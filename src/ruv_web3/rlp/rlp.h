#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

#include "ruv_web3/utils/big_int.h"

// Recursive Length Prefix: the wire form of Ruvelant and Ethereum transactions and
// of QTK payloads.
//
// The writer is standard RLP except that a single zero byte is written like the
// empty string (80), so that a number 0 always comes out as 80. The reader is
// standard RLP except that it is lenient about length forms and returns an empty
// list nested inside a list as an empty byte string.
namespace ruv_web3 {

// Malformed RLP input: empty, truncated, a length that runs past the end, or
// nesting deeper than the reader accepts.
class RlpException : public std::range_error {
public:
    explicit RlpException(const std::string& what) : std::range_error(what) {}
};

class RlpValue;

// A list of values for the writer; a list is always written as an RLP list.
// Brace initialisation with a single RLPList copies it instead of nesting it:
// write RLPList{RlpValue(inner)} for a list whose only element is a list.
using RLPList = std::vector<RlpValue>;

// One loosely typed value for the writer:
//   bytes (QByteArray)   -> that byte string (a lone 00 is written as 80)
//   list (RLPList)       -> a nested list
//   integer / BigInt     -> minimal big-endian form, 0 written as 80; negative fails
//   true / false         -> 01 / the empty string
//   text (QString)       -> hex digits with an optional "0x"; "" is the empty string;
//                           a text that is not hex makes encodeRlp throw
//                           FormatException("It is not hex decimal.")
//   a default-constructed value (nothing) -> the empty string, after logging
//                           "not support entry : null" through the Ruvelant gate
// Byte strings are never taken for encoded lists, whatever they begin with.
class RlpValue {
public:
    RlpValue() = default;
    RlpValue(const QByteArray& bytes) : m_value(bytes) {}
    RlpValue(const QString& text) : m_value(text) {}
    RlpValue(const BigInt& number) : m_value(number) {}
    RlpValue(const RLPList& list) : m_value(list) {}
    RlpValue(RLPList&& list) : m_value(std::move(list)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) RlpValue(T number) : m_value(BigInt(number)) {}
    template <typename T>
    requires std::same_as<T, bool> RlpValue(T flag) : m_value(flag) {}
    // A C string is ambiguous (text or bytes?): say which with QString or QByteArray.
    RlpValue(const char*) = delete;

    using Variant = std::variant<std::monostate, QByteArray, QString, BigInt, bool, RLPList>;
    const Variant& value() const { return m_value; }

private:
    Variant m_value;
};

// One decoded item: a byte string or a list of items.
class RlpItem {
public:
    RlpItem() = default;
    explicit RlpItem(const QByteArray& bytes) : m_bytes(bytes) {}
    explicit RlpItem(std::vector<RlpItem> list) : m_isList(true), m_list(std::move(list)) {}

    bool isList() const { return m_isList; }
    // The bytes of a byte-string item (empty for a list).
    const QByteArray& bytes() const { return m_bytes; }
    // The elements of a list item (empty for a byte string).
    const std::vector<RlpItem>& list() const { return m_list; }

    bool operator==(const RlpItem&) const = default;

private:
    bool m_isList = false;
    QByteArray m_bytes;
    std::vector<RlpItem> m_list;
};

// RLP of the list (the list itself is the outermost list item).
// Throws FormatException for a text that is not hex or a negative number.
QByteArray encodeRlp(const RLPList& list);

// The first item of the input (bytes after it are ignored): a list when the input
// begins with a list header, a byte string otherwise. Throws RlpException for an
// empty input, a length that runs past the end of the input, or lists nested
// deeper than kMaxRlpDepth. Never reads outside the input.
RlpItem decodeRlp(const QByteArray& bytes);

// Deepest list nesting the reader accepts; transactions and QTK payloads use a few.
inline constexpr int kMaxRlpDepth = 64;

struct RLPBigInt {
    // Big-endian bytes of a non-negative number. Without bitSize: the minimal form,
    // with 0 giving the single byte 00. With bitSize: exactly bitSize / 8 bytes,
    // left-padded with zeros or cut to the least significant bytes.
    // Throws FormatException for a negative number.
    static QByteArray toRlp(const BigInt& value, std::optional<int> bitSize = std::nullopt);
};

struct RLPString {
    // Removes one leading "0x" and hex-decodes the rest (an odd count of digits
    // reads as if a "0" stood in front). Throws FormatException("It is not hex
    // decimal.") for a text that is not hex.
    static QByteArray toRlp(const QString& text);
    // The same for addresses (RuvIDs give 10 bytes, Ethereum addresses 20); an
    // empty text or "0x" alone gives the empty byte string.
    static QByteArray toAddress(const QString& text);
};

} // namespace ruv_web3
