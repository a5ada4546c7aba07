/*
 * Translates QTK values to and from the byte strings of a payload, and checks decoded input before
 * a family reads it. Batch records are packed by encodeRecord on the way out and unpacked by
 * recordFields on the way in. Decoded RLP trees become QVariant values through decodedValue and
 * decodedList, which call each other for nested lists. Method codes pass through methodCode and
 * methodTypeText, which must agree on the spelling.
 */
#include "ruv_web3/qtk/qtk_params.h"

#include <array>

#include "ruv_web3/utils/bytes_ext.h"

namespace ruv_web3::qtk {

QByteArray addressBytes(const QString& address)
{
    return RLPString::toAddress(address);
}

QByteArray numberBytes(const BigInt& number)
{
    return RLPBigInt::toRlp(number);
}

QByteArray textBytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // U+00E9 becomes the byte E9, which readText turns back into the same character; only code
    // units up to U+00FF survive the round trip.
    for (QChar c : text)
        out.append(static_cast<char>(c.unicode() & 0xff));
    return out;
}

QString readAddress(const QByteArray& bytes)
{
    return QStringLiteral("0x") + hexEncode(bytes);
}

BigInt readNumber(const QByteArray& bytes)
{
    return bytesToBigInt(bytes);
}

QString readText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

// Returns a reference into params, so the list must outlive its use. The message counts from 1:
// index 2 in a list of two reports that parameter 3 is needed.
const QByteArray& paramAt(const QtkParams& params, int index)
{
    if (index < 0 || index >= params.size())
        throw QtkRangeError(QStringLiteral("QTK method needs parameter %1 but has %2 parameters")
                                .arg(index + 1)
                                .arg(params.size()));
    return params[index];
}

QByteArray bytesAt(const QVariantList& params, int index)
{
    if (index < 0 || index >= params.size())
        throw QtkRangeError(QStringLiteral("QTK method needs parameter %1 but has %2 parameters")
                                .arg(index + 1)
                                .arg(params.size()));
    const QVariant& param = params[index];
    // The type is checked first because toByteArray would also convert other values, a text for
    // example, without an error.
    if (param.typeId() != QMetaType::QByteArray)
        throw QtkTypeError(QStringLiteral("QTK parameter %1 is not a byte string").arg(index + 1));
    return param.toByteArray();
}

namespace {

// A record written by the batch builders: a byte string that holds one RLP list.
QVariantList decodedRecord(const QByteArray& bytes)
{
    const RlpItem item = decodeRlp(bytes);
    if (!item.isList())
        throw QtkTypeError(QStringLiteral("QTK batch record does not hold a list"));
    return decodedList(item.list());
}

} // namespace

QtkParams recordFields(const QVariant& record, int fieldCount)
{
    QVariantList fields;
    if (record.typeId() == QMetaType::QVariantList) {
        fields = record.toList();
    } else if (record.typeId() == QMetaType::QByteArray) {
        fields = decodedRecord(record.toByteArray());
    } else {
        throw QtkTypeError(QStringLiteral("QTK batch record is neither a byte string nor a list"));
    }
    // Only a minimum is enforced; the loop below does not copy fields past fieldCount.
    if (fields.size() < fieldCount)
        throw QtkRangeError(
            QStringLiteral("QTK batch record needs %1 fields but has %2").arg(fieldCount).arg(fields.size()));
    QtkParams out;
    out.reserve(fieldCount);
    for (int i = 0; i < fieldCount; ++i) {
        if (fields[i].typeId() != QMetaType::QByteArray)
            throw QtkTypeError(QStringLiteral("QTK batch record field %1 is not a byte string").arg(i + 1));
        out.append(fields[i].toByteArray());
    }
    return out;
}

QVariant decodedValue(const RlpItem& item)
{
    if (!item.isList())
        return item.bytes();
    return decodedList(item.list());
}

QVariantList decodedList(const std::vector<RlpItem>& items)
{
    QVariantList out;
    out.reserve(static_cast<qsizetype>(items.size()));
    for (const RlpItem& item : items)
        out.append(decodedValue(item));
    return out;
}

// QtkParams holds byte strings only, so a record is packed into one encoded list to fit as a
// single parameter.
QByteArray encodeRecord(const QtkParams& fields)
{
    RLPList list;
    list.reserve(static_cast<size_t>(fields.size()));
    for (const QByteArray& field : fields)
        list.emplace_back(field);
    return encodeRlp(list);
}

namespace {

// Every accepted spelling, indexed by code.
struct CodeTexts {
    std::array<QStringList, 17> texts;
    CodeTexts()
    {
        texts[0] = {QStringLiteral("0x"), QStringLiteral("0x0"), QStringLiteral("0x00")};
        // Decimal and hex digits agree from 1 to 9, so no base is needed here; from 10 on
        // methodTypeText supplies the hex form, 0x0a for 10.
        for (int code = 1; code <= 9; ++code)
            texts[code] = {QStringLiteral("0x%1").arg(code), QStringLiteral("0x0%1").arg(code)};
        for (int code = 10; code <= 16; ++code)
            texts[code] = {methodTypeText(code)};
    }
};

} // namespace

int methodCode(const QString& methodType)
{
    // Built on the first call and kept for later ones. Matching is case-sensitive, so "0x0A" gives
    // -1, and so does "0xa".
    static const CodeTexts table;
    for (int code = 0; code < static_cast<int>(table.texts.size()); ++code) {
        if (table.texts[static_cast<size_t>(code)].contains(methodType))
            return code;
    }
    return -1;
}

QString methodTypeText(int code)
{
    return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
}

} // namespace ruv_web3::qtk
