/*
 * Turns nested values into RLP bytes and RLP bytes back into nested items. Writing runs bottom-up:
 * encodeList and appendValue call each other, and a list's header comes after its payload is
 * built, since it states the payload's length. Reading runs top-down: decodedList passes each
 * element to itself or to decodedSingle, and both return the position where the next element
 * starts. Each non-empty list gets a Cursor over its own payload, so an element cannot reach past
 * the list that holds it.
 */
#include "ruv_web3/rlp/rlp.h"

#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"
#include "ruv_web3/utils/log_print.h"
#include "utils/console.h"
#include "utils/log_excerpt.h"

namespace ruv_web3 {
namespace {

// ---- writing ----------------------------------------------------------------

QByteArray lengthBytes(qsizetype length)
{
    return intBytes(static_cast<std::int64_t>(length));
}

// A lone zero byte shares the empty string's 80 because RLPBigInt::toRlp gives 00 for the number
// 0; a byte string 00 therefore reads back as empty. Another byte below 0x80 is its own encoding:
// 7f stays 7f, while 80 becomes 81 80.
void appendString(QByteArray& out, const QByteArray& bytes)
{
    const qsizetype length = bytes.size();
    if (length == 0 || (length == 1 && bytes[0] == '\0')) {
        out.append(char(0x80));
    } else if (length == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) {
        out.append(bytes[0]);
    } else if (length <= 55) {
        out.append(static_cast<char>(0x80 + length));
        out.append(bytes);
    } else {
        // From 56 bytes on, the first byte tells how many length bytes follow: 56 bytes begin with
        // b8 38, 1024 bytes with b9 04 00.
        const QByteArray size = lengthBytes(length);
        out.append(static_cast<char>(0xb7 + size.size()));
        out.append(size);
        out.append(bytes);
    }
}

void appendListHeader(QByteArray& out, qsizetype payloadLength)
{
    if (payloadLength <= 55) {
        out.append(static_cast<char>(0xc0 + payloadLength));
    } else {
        // The same scheme from the list base: a payload of 300 bytes begins with f9 01 2c.
        const QByteArray size = lengthBytes(payloadLength);
        out.append(static_cast<char>(0xf7 + size.size()));
        out.append(size);
    }
}

void appendValue(QByteArray& out, const RlpValue& value);

QByteArray encodeList(const RLPList& list)
{
    QByteArray payload;
    for (const RlpValue& element : list)
        appendValue(payload, element);
    QByteArray out;
    // Nine bytes cover the longest header, one first byte and up to eight length bytes.
    out.reserve(payload.size() + 9);
    appendListHeader(out, payload.size());
    out.append(payload);
    return out;
}

void appendValue(QByteArray& out, const RlpValue& value)
{
    const RlpValue::Variant& v = value.value();
    if (const auto* bytes = std::get_if<QByteArray>(&v)) {
        appendString(out, *bytes);
    } else if (const auto* text = std::get_if<QString>(&v)) {
        appendString(out, text->isEmpty() ? QByteArray() : RLPString::toRlp(*text));
    } else if (const auto* number = std::get_if<BigInt>(&v)) {
        appendString(out, RLPBigInt::toRlp(*number));
    } else if (const auto* flag = std::get_if<bool>(&v)) {
        appendString(out, *flag ? QByteArray(1, '\x01') : QByteArray());
    } else if (const auto* list = std::get_if<RLPList>(&v)) {
        out.append(encodeList(*list));
    } else {
        logPrint(QStringLiteral("not support entry : null"));
        appendString(out, {});
    }
}

// ---- reading ----------------------------------------------------------------

// A read-only window on the input; every read is checked against its end.
struct Cursor {
    const unsigned char* data;
    qsizetype size;
};

[[noreturn]] void fail(const char* what)
{
    throw RlpException(what);
}

// Reads a k-byte big-endian length that must fit into the `available` bytes.
qsizetype readLength(const Cursor& in, qsizetype offset, int k, qsizetype available)
{
    // This check must come first: when length bytes are missing, the callers pass a negative
    // `available`, which the unsigned comparison below would take for a huge limit.
    if (offset + k > in.size)
        fail("RLP length field runs past the end of the input");
    // k is at most 8, so the shifts never push a byte out of the 64 bits. A length beyond the
    // signed range also fails the unsigned comparison, so the final cast keeps the value.
    std::uint64_t length = 0;
    for (int i = 0; i < k; ++i)
        length = (length << 8) | in.data[offset + i];
    if (length > static_cast<std::uint64_t>(available))
        fail("RLP length runs past the end of the input");
    return static_cast<qsizetype>(length);
}

// The rest of the input as a log line shows it: its length and a hash, never the
// bytes (they may be a decrypted order).
QString digestOf(const Cursor& in, qsizetype from)
{
    return logDigest(QByteArray::fromRawData(reinterpret_cast<const char*>(in.data + from), in.size - from));
}

// Reads one byte string starting at `pos`; returns the position after it.
qsizetype decodedSingle(const Cursor& in, qsizetype pos, RlpItem& out)
{
    // Testing needPrint() here avoids hashing the rest of the input for each item when nothing is
    // logged.
    if (needPrint())
        logPrint(QStringLiteral("_decodedSingle : ") + digestOf(in, pos));
    if (pos >= in.size) {
        out = RlpItem(QByteArray());
        return pos;
    }
    const unsigned char first = in.data[pos];
    // The slice is a deep copy, so decoded items do not depend on the input buffer staying alive.
    const auto slice = [&](qsizetype from, qsizetype length) {
        return QByteArray(reinterpret_cast<const char*>(in.data + from), length);
    };
    if (first < 0x80) {
        out = RlpItem(slice(pos, 1));
        return pos + 1;
    }
    if (first <= 0xb7) {
        const qsizetype length = first - 0x80;
        // The length is compared with what remains after the first byte. For 83 followed by two
        // bytes, 3 exceeds 2 and the read fails before the slice is taken.
        if (length > in.size - pos - 1)
            fail("RLP string runs past the end of the input");
        out = RlpItem(slice(pos + 1, length));
        return pos + 1 + length;
    }
    if (first <= 0xbf) {
        const int k = first - 0xb7;
        const qsizetype length = readLength(in, pos + 1, k, in.size - pos - 1 - k);
        out = RlpItem(slice(pos + 1 + k, length));
        return pos + 1 + k + length;
    }
    // An empty list met as an item of a list reads as an empty byte string.
    out = RlpItem(QByteArray());
    // Both call sites send list headers above c0 elsewhere, so only c0 arrives here and its single
    // byte is the whole item.
    return pos + 1;
}

// Reads one list starting at `pos` (or a byte string when no list header is
// there); returns the position after it.
qsizetype decodedList(const Cursor& in, qsizetype pos, int depth, RlpItem& out)
{
    if (needPrint())
        logPrint(QStringLiteral("_decodedList : ") + digestOf(in, pos));
    if (pos >= in.size || in.data[pos] < 0xc0)
        return decodedSingle(in, pos, out);
    // The outermost list has depth 1, so kMaxRlpDepth levels pass and the next one fails. The
    // limit bounds the recursion, which hostile input could otherwise drive until the stack runs
    // out.
    if (depth > kMaxRlpDepth)
        fail("RLP lists nested too deeply");
    const unsigned char first = in.data[pos];
    // Reached only for the outermost list, because the loop below sends a nested c0 to
    // decodedSingle. This is why an empty top-level list stays a list.
    if (first == 0xc0) {
        out = RlpItem(std::vector<RlpItem>());
        return pos + 1;
    }
    qsizetype begin = 0;
    qsizetype length = 0;
    if (first <= 0xf7) {
        begin = pos + 1;
        length = first - 0xc0;
        if (length > in.size - begin)
            fail("RLP list runs past the end of the input");
    } else {
        const int k = first - 0xf7;
        begin = pos + 1 + k;
        length = readLength(in, pos + 1, k, in.size - begin);
    }
    // Items are read within the list's payload only.
    const Cursor payload{in.data + begin, length};
    std::vector<RlpItem> items;
    qsizetype at = 0;
    // Each read consumes at least one byte and stays within the payload, so the loop ends exactly
    // at its size. For c2 01 80 the payload is 01 80, giving the item 01 and then an empty byte
    // string.
    while (at < payload.size) {
        RlpItem item;
        if (payload.data[at] <= 0xc0)
            at = decodedSingle(payload, at, item);
        else
            at = decodedList(payload, at, depth + 1, item);
        items.push_back(std::move(item));
    }
    out = RlpItem(std::move(items));
    // `at` counts from the payload's start, so the position for the caller is computed from
    // `begin` instead.
    return begin + length;
}

QString stripHeading(const QString& text)
{
    return text.startsWith(QStringLiteral("0x")) ? text.mid(2) : text;
}

// The detailed message goes to the console, while callers get one uniform text whatever character
// was at fault.
QByteArray decodeHexOrThrow(const QString& digits)
{
    try {
        return hexDecode(digits);
    } catch (const FormatException& e) {
        writeConsoleLine(QString::fromUtf8(e.what()));
        throw FormatException(QStringLiteral("It is not hex decimal."));
    }
}

} // namespace

QByteArray encodeRlp(const RLPList& list)
{
    return encodeList(list);
}

RlpItem decodeRlp(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        fail("RLP input is empty");
    const Cursor in{reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()};
    RlpItem out;
    decodedList(in, 0, 1, out);
    return out;
}

// For 258 the minimal form is 01 02; a bitSize of 32 gives 00 00 01 02 and a bitSize of 8 cuts it
// to 02. The width rounds down to whole bytes, and a bitSize below 8 gives an empty result.
QByteArray RLPBigInt::toRlp(const BigInt& value, std::optional<int> bitSize)
{
    QByteArray bytes = bigIntBytes(value); // throws for a negative value
    if (!bitSize) {
        if (bytes.isEmpty())
            bytes = QByteArray(1, '\0');
        return bytes;
    }
    const qsizetype width = *bitSize > 0 ? *bitSize / 8 : 0;
    if (bytes.size() >= width)
        return bytes.right(width);
    return QByteArray(width - bytes.size(), '\0') + bytes;
}

QByteArray RLPString::toRlp(const QString& text)
{
    return decodeHexOrThrow(stripHeading(text));
}

QByteArray RLPString::toAddress(const QString& text)
{
    const QString digits = stripHeading(text);
    if (digits.isEmpty())
        return {};
    return decodeHexOrThrow(digits);
}

} // namespace ruv_web3
