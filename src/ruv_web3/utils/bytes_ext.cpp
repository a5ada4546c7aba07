/*
 * Converts between numbers, byte strings and hex or decimal text. Most number-to-byte work ends in
 * bigIntBytes and bytesToBigInt, which hold the big-endian rule, and hexDigit decides for all the
 * parsers here what counts as a hex digit. The strict functions throw FormatException; hexToBigInt
 * and hexToBinary wrap them and turn that failure into a zero or empty result. No state is kept
 * between calls.
 */
#include "ruv_web3/utils/bytes_ext.h"

#include <algorithm>
#include <iterator>

#include "ruv_web3/utils/errors.h"
#include "ruv_web3/utils/log_print.h"
#include "utils/console.h"

namespace ruv_web3 {
namespace {

// The match is case-sensitive: "0X1f" keeps its prefix and is then refused because of the X.
QString stripHexHeading(const QString& text)
{
    return text.startsWith(QStringLiteral("0x")) ? text.mid(2) : text;
}

} // namespace

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

QString hexEncode(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QByteArray hexDecode(const QString& text)
{
    QString digits;
    digits.reserve(text.size() + 1);
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        if (hexDigit(c) < 0)
            throw FormatException(QStringLiteral("Invalid hex character."));
        digits.append(c);
    }
    // Parity is judged after blanks are dropped, so "1 23" becomes "0123" and gives the bytes 01
    // 23.
    if (digits.size() % 2 != 0)
        digits.prepend(QLatin1Char('0'));
    QByteArray out;
    out.resize(digits.size() / 2);
    for (int i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(hexDigit(digits[2 * i]) * 16 + hexDigit(digits[2 * i + 1]));
    return out;
}

QString toHexString(const BigInt& value, bool withZeroPad)
{
    // The sign goes in front of the padding, so -5 with zero padding gives "-05".
    if (value < 0)
        return QStringLiteral("-") + toHexString(-value, withZeroPad);
    std::string digits;
    if (value == 0) {
        digits = "0";
    } else {
        BigInt v = value;
        static constexpr char kDigits[] = "0123456789abcdef";
        // Digits come out least significant first and are reversed afterwards: 0x1a3 collects
        // "3a1", turns into "1a3", and padding makes it "01a3".
        while (v > 0) {
            digits.push_back(kDigits[static_cast<int>(v & 0xf)]);
            v >>= 4;
        }
        std::reverse(digits.begin(), digits.end());
    }
    if (withZeroPad && digits.size() % 2 != 0)
        digits.insert(digits.begin(), '0');
    return QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}

QByteArray bigIntBytes(const BigInt& value)
{
    if (value < 0)
        throw FormatException(QStringLiteral("Negative numbers have no byte form."));
    // Zero has no significant bytes. RLPBigInt::toRlp depends on this empty result to recognise
    // zero and put a 00 in its place.
    if (value == 0)
        return {};
    // Most significant byte first, as many bytes as the value needs.
    QByteArray out;
    boost::multiprecision::export_bits(value, std::back_inserter(out), 8);
    return out;
}

QString intToHexString(std::int64_t value)
{
    return toHexString(BigInt(value), true);
}

QByteArray intBytes(std::int64_t value)
{
    return bigIntBytes(BigInt(value));
}

BigInt bytesToBigInt(const QByteArray& bytes)
{
    BigInt v = 0;
    if (!bytes.isEmpty())
        boost::multiprecision::import_bits(v, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                           reinterpret_cast<const unsigned char*>(bytes.constData()) +
                                               bytes.size());
    return v;
}

QByteArray toUint8List(const std::vector<std::int64_t>& values)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(values.size()));
    // Masking makes out-of-range values wrap: -1 gives ff and 256 gives 00.
    for (std::int64_t v : values)
        out.append(static_cast<char>(static_cast<std::uint8_t>(v & 0xff)));
    return out;
}

std::vector<int> toIntList(const QByteArray& bytes)
{
    std::vector<int> out;
    out.reserve(static_cast<size_t>(bytes.size()));
    // Going through unsigned char keeps ff at 255 where char is signed, instead of -1.
    for (char c : bytes)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

BigInt parseHexBigInt(const QString& text, int maxDigits)
{
    // The limit applies to the digits after the prefix, and leading zeros count towards it.
    const QString s = stripHexHeading(text);
    if (s.isEmpty() || s.size() > maxDigits)
        throw FormatException(QStringLiteral("Invalid radix-16 number: ") + text.left(80));
    // Two digits a byte, then the bytes as one number: linear in the text.
    QByteArray bytes((s.size() + 1) / 2, '\0');
    // With an odd count the first byte has only a low digit, so reading starts one place before
    // the text. "abc" gives 0a from at = -1, then bc from at = 1.
    qsizetype at = s.size() % 2 == 1 ? -1 : 0;
    for (qsizetype i = 0; i < bytes.size(); ++i, at += 2) {
        const int high = at < 0 ? 0 : hexDigit(s.at(at));
        const int low = hexDigit(s.at(at + 1));
        if (high < 0 || low < 0)
            throw FormatException(QStringLiteral("Invalid radix-16 number: ") + text.left(80));
        bytes[i] = static_cast<char>(high << 4 | low);
    }
    return bytesToBigInt(bytes);
}

BigInt parseDecimalBigInt(const QString& text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        throw FormatException(QStringLiteral("Invalid decimal number: ") + text.left(80));
    // Eighteen digits at a time fit a machine word.
    BigInt value = 0;
    std::uint64_t chunk = 0;
    std::uint64_t scale = 1;
    // `scale` is ten to the number of digits waiting in `chunk`. Folding them in at 10^18 keeps
    // both within 64 bits.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            throw FormatException(QStringLiteral("Invalid decimal number: ") + text.left(80));
        chunk = chunk * 10 + static_cast<std::uint64_t>(u - u'0');
        scale *= 10;
        if (scale == 1000000000000000000ULL) {
            value = value * scale + chunk;
            chunk = 0;
            scale = 1;
        }
    }
    // Digits left after the last full group are folded in with their own scale. Of 20 digits, the
    // last two remain, so value is multiplied by 100; after exactly 18 digits scale is 1 and
    // nothing is left to add.
    if (scale > 1)
        value = value * scale + chunk;
    return value;
}

// A result of 0 may mean a real zero or a refused text, and callers cannot tell which. Empty text
// and more than 64 digits are refused too.
BigInt hexToBigInt(const QString& text)
{
    try {
        return parseHexBigInt(text);
    } catch (const FormatException& e) {
        writeConsoleLine(QString::fromStdString(e.what()));
        logPrint(QStringLiteral("It is not hex decimal."));
        return 0;
    }
}

// Unlike hexToBigInt, this sets no length limit, skips blanks, and takes an empty text without
// logging an error.
QByteArray hexToBinary(const QString& text)
{
    try {
        return hexDecode(stripHexHeading(text));
    } catch (const FormatException& e) {
        writeConsoleLine(QString::fromStdString(e.what()));
        logPrint(QStringLiteral("It is not hex decimal."));
        return {};
    }
}

// Leading zeros count as length: 00 01 does not fit a width of 1 and throws, whereas
// RLPBigInt::toRlp would cut a number to its low bytes.
QByteArray padLeft(const QByteArray& bytes, int width)
{
    if (bytes.size() > width)
        throw FormatException(QStringLiteral("value longer than %1 bytes").arg(width));
    return QByteArray(width - bytes.size(), '\0') + bytes;
}

} // namespace ruv_web3
