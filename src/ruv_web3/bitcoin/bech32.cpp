/*
 * Decodes Bech32 text in two layers. The lower one checks the characters, splits the text at its
 * separator, turns each data character into a 5-bit group and lets the checksum residue decide
 * between Bech32 and Bech32m. The upper one accepts two network prefixes, takes the first group as
 * the witness version and regroups the rest into bytes. Each layer returns no value at the first
 * broken rule, so a result has passed all the checks.
 */
#include "ruv_web3/bitcoin/bech32.h"

namespace btc {
namespace {

constexpr char kCharset[] = "qpzry9x8gf2tvdw0s3jn54khce6mua7l";
constexpr quint32 kBech32Const = 1;
constexpr quint32 kBech32mConst = 0x2bc830a3;
constexpr int kMaxLength = 90;
constexpr int kChecksumLength = 6;

// Remainder of a polynomial division over 5-bit symbols, held in 30 bits. The five bits about to
// be shifted out choose which generator words are folded back in, so every symbol influences the
// result and their order matters.
quint32 polymod(const std::vector<quint8>& values)
{
    static constexpr quint32 kGenerator[5] = {0x3b6a57b2, 0x26508e6d, 0x1ea119fa, 0x3d4233dd, 0x2a1462b3};
    quint32 chk = 1;
    for (quint8 v : values) {
        const quint32 top = chk >> 25;
        chk = ((chk & 0x1ffffff) << 5) ^ v;
        for (int i = 0; i < 5; ++i)
            if ((top >> i) & 1)
                chk ^= kGenerator[i];
    }
    return chk;
}

// Spreads the prefix into the 5-bit symbols the checksum covers: all high parts, a zero, then all
// low parts. "bc" becomes 3, 3, 0, 2, 3.
std::vector<quint8> expandHrp(const QString& hrp)
{
    std::vector<quint8> out;
    out.reserve(hrp.size() * 2 + 1);
    for (QChar c : hrp)
        out.push_back(static_cast<quint8>(c.unicode() >> 5));
    out.push_back(0);
    for (QChar c : hrp)
        out.push_back(static_cast<quint8>(c.unicode() & 31));
    return out;
}

int charsetIndex(char16_t c)
{
    for (int i = 0; i < 32; ++i)
        if (kCharset[i] == c)
            return i;
    return -1;
}

// Regroups bits without padding: the leftover must be under `from` bits and zero.
std::optional<std::vector<quint8>> convertBits(const std::vector<quint8>& in, int from, int to)
{
    std::vector<quint8> out;
    quint32 acc = 0;
    int bits = 0;
    const quint32 maxValue = (1u << to) - 1;
    for (quint8 value : in) {
        if ((value >> from) != 0)
            return std::nullopt;
        // Older bits may run off the top of acc unharmed, because only the lowest `bits` bits are
        // still waiting to be written.
        acc = (acc << from) | value;
        bits += from;
        while (bits >= to) {
            bits -= to;
            out.push_back(static_cast<quint8>((acc >> bits) & maxValue));
        }
    }
    // A 32-byte program takes 52 groups, or 260 bits, leaving 4 bits that must be zero; 20 bytes
    // take exactly 32 groups and leave none. Five or more leftover bits would mean a superfluous
    // group.
    if (bits >= from || ((acc << (to - bits)) & maxValue) != 0)
        return std::nullopt;
    return out;
}

} // namespace

namespace Bech32 {

std::optional<Decoded> decode(const QString& text)
{
    if (text.size() > kMaxLength)
        return std::nullopt;
    bool hasLower = false;
    bool hasUpper = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 33 || u > 126)
            return std::nullopt;
        hasLower = hasLower || (u >= u'a' && u <= u'z');
        hasUpper = hasUpper || (u >= u'A' && u <= u'Z');
    }
    // Mixed case is refused before lowering, since the lowered text would no longer show it.
    if (hasLower && hasUpper)
        return std::nullopt;
    const QString lower = text.toLower();
    // The last "1" separates, because the data alphabet has no "1" while the prefix may contain
    // one.
    const qsizetype separator = lower.lastIndexOf(QLatin1Char('1'));
    // Needs at least one prefix character and six checksum characters, which also keeps the resize
    // below from going negative.
    if (separator < 1 || separator + 1 + kChecksumLength > lower.size())
        return std::nullopt;

    Decoded result;
    result.hrp = lower.left(separator);
    std::vector<quint8> values;
    for (qsizetype i = separator + 1; i < lower.size(); ++i) {
        const int index = charsetIndex(lower[i].unicode());
        if (index < 0)
            return std::nullopt;
        values.push_back(static_cast<quint8>(index));
    }
    std::vector<quint8> check = expandHrp(result.hrp);
    check.insert(check.end(), values.begin(), values.end());
    const quint32 residue = polymod(check);
    if (residue == kBech32Const)
        result.encoding = Encoding::Bech32;
    else if (residue == kBech32mConst)
        result.encoding = Encoding::Bech32m;
    else
        return std::nullopt;
    values.resize(values.size() - kChecksumLength);
    result.data = std::move(values);
    return result;
}

} // namespace Bech32

namespace SegwitAddress {
namespace {

bool validProgram(int version, qsizetype length)
{
    if (version < 0 || version > 16 || length < 2 || length > 40)
        return false;
    return version != 0 || length == 20 || length == 32;
}

} // namespace

std::optional<SegwitProgram> decode(const QString& address)
{
    const auto decoded = Bech32::decode(address);
    if (!decoded || (decoded->hrp != QLatin1String("bc") && decoded->hrp != QLatin1String("tb")))
        return std::nullopt;
    // Text holding nothing but a prefix and a checksum gets this far, and front() needs an
    // element.
    if (decoded->data.empty())
        return std::nullopt;
    const int version = decoded->data.front();
    const auto expected = version == 0 ? Bech32::Encoding::Bech32 : Bech32::Encoding::Bech32m;
    if (version > 16 || decoded->encoding != expected)
        return std::nullopt;
    const auto program =
        convertBits(std::vector<quint8>(decoded->data.begin() + 1, decoded->data.end()), 5, 8);
    // The length rule depends on the version: 25 bytes pass for version 1 but not for version 0.
    if (!program || !validProgram(version, static_cast<qsizetype>(program->size())))
        return std::nullopt;
    SegwitProgram result;
    result.version = version;
    result.program =
        QByteArray(reinterpret_cast<const char*>(program->data()), static_cast<qsizetype>(program->size()));
    return result;
}

} // namespace SegwitAddress

} // namespace btc
