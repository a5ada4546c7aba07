/*
 * Decodes and builds family 30 calls, where one method carries a batch of records instead of a
 * flat parameter list. Qtk30Method::from reads flat methods by position and turns a batch into
 * Qtk30Item objects, one for each element. The constructors then encode the values again for
 * QtkMethod, with encodeRecords packing each item into a single byte string. The field order is
 * written in getParameters and read in from, and the two must stay the same.
 */
#include "ruv_web3/qtk/qtk30_struct.h"

#include "ruv_web3/qtk/qtk_params.h"

namespace ruv_web3 {

using qtk::bytesAt;
using qtk::readAddress;
using qtk::readNumber;
using qtk::readText;

// 0x1e is 1 * 16 + 14 = 30, the number of Qtk30Struct.
Qtk30Method::Qtk30Method(QString name, QString methodType, std::optional<QtkParams> params)
    : QtkMethod(QStringLiteral("0x1e"), std::move(name), std::move(methodType), std::move(params))
{
}

// Parameters and members share their names: in each initializer the outer name is the member and
// the inner one the parameter, so the arguments are moved into the fields. Inside the body the
// same names would mean the moved-from parameters.
Qtk30Item::Qtk30Item(QString text1, QString text2, BigInt number, QString text3, QString text4, QString text5)
    : text1(std::move(text1)), text2(std::move(text2)), number(std::move(number)), text3(std::move(text3)),
      text4(std::move(text4)), text5(std::move(text5))
{
}

// Fields keep their fixed positions even when a text is empty, because the reader finds them by
// index.
QtkParams Qtk30Item::getParameters() const
{
    return {qtk::textBytes(text1), qtk::textBytes(text2), qtk::numberBytes(number),
            qtk::textBytes(text3), qtk::textBytes(text4), qtk::textBytes(text5)};
}

std::unique_ptr<Qtk30Method> Qtk30Method::from(const QString& methodType, const QVariantList& params)
{
    switch (qtk::methodCode(methodType)) {
    case 0:
        return std::make_unique<Qtk30Create>(readText(bytesAt(params, 0)), readText(bytesAt(params, 1)),
                                             readAddress(bytesAt(params, 2)));
    // Here the whole list is the batch: each element is a record, not a parameter of its own kind.
    // An empty list gives a batch without items, while the other cases need their elements to be
    // present.
    case 1: {
        std::vector<Qtk30Item> items;
        items.reserve(static_cast<size_t>(params.size()));
        for (const QVariant& record : params) {
            // Six is the number of fields that getParameters writes, and the indexes 0 to 5 below
            // rely on it. A new field has to be added in both places and in this count.
            const QtkParams fields = qtk::recordFields(record, 6);
            items.emplace_back(readText(fields[0]), readText(fields[1]), readNumber(fields[2]),
                               readText(fields[3]), readText(fields[4]), readText(fields[5]));
        }
        // The constructor encodes the items at once, so the local vector may go away on return.
        return std::make_unique<Qtk30CreateItem>(items);
    }
    case 2:
        return std::make_unique<Qtk30Transfer>(readAddress(bytesAt(params, 0)),
                                               readNumber(bytesAt(params, 1)));
    case 3:
        return std::make_unique<Qtk30TransferFrom>(
            readAddress(bytesAt(params, 0)), readAddress(bytesAt(params, 1)), readNumber(bytesAt(params, 2)));
    case 4:
        return std::make_unique<Qtk30Approve>(readAddress(bytesAt(params, 0)),
                                              readNumber(bytesAt(params, 1)));
    // The number at index 0 is the sole parameter of codes 5 and 6.
    case 5:
        return std::make_unique<Qtk30ItemPause>(readNumber(bytesAt(params, 0)));
    case 6:
        return std::make_unique<Qtk30ItemUnPause>(readNumber(bytesAt(params, 0)));
    case 7:
        return std::make_unique<Qtk30TransferOwner>(readAddress(bytesAt(params, 0)));
    default:
        break;
    }
    throw QtkUnknownCodeError(QStringLiteral("qtk30method"), methodType);
}

Qtk30Create::Qtk30Create(const QString& text1, const QString& text2, const QString& address)
    : Qtk30Method(QStringLiteral("CREATE"), qtk::methodTypeText(0),
                  QtkParams{qtk::textBytes(text1), qtk::textBytes(text2), qtk::addressBytes(address)})
{
}

namespace {
// Gives one parameter per record, in input order: three items become three byte strings, not
// eighteen. It is a free function because it runs while the base constructor's arguments are being
// built, before the object exists.
QtkParams encodeRecords(const std::vector<Qtk30Item>& records)
{
    QtkParams out;
    out.reserve(static_cast<qsizetype>(records.size()));
    for (const Qtk30Item& record : records)
        out.append(qtk::encodeRecord(record.getParameters()));
    return out;
}
} // namespace

// With no items this passes an empty list, which is still a present one, unlike a method that
// leaves params out.
Qtk30CreateItem::Qtk30CreateItem(const std::vector<Qtk30Item>& items)
    : Qtk30Method(QStringLiteral("CREATE_ITEM"), qtk::methodTypeText(1), encodeRecords(items))
{
}

// Code 2, not 1 as in families 21 and 22, since creating items takes code 1 here.
Qtk30Transfer::Qtk30Transfer(const QString& recipient, const BigInt& number)
    : Qtk30Method(QStringLiteral("TRANSFER"), qtk::methodTypeText(2),
                  QtkParams{qtk::addressBytes(recipient), qtk::numberBytes(number)})
{
}

Qtk30TransferFrom::Qtk30TransferFrom(const QString& holder, const QString& recipient, const BigInt& number)
    : Qtk30Method(
          QStringLiteral("TRANSFER_FROM"), qtk::methodTypeText(3),
          QtkParams{qtk::addressBytes(holder), qtk::addressBytes(recipient), qtk::numberBytes(number)})
{
}

Qtk30Approve::Qtk30Approve(const QString& address, const BigInt& number)
    : Qtk30Method(QStringLiteral("APPROVE"), qtk::methodTypeText(4),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(number)})
{
}

Qtk30ItemPause::Qtk30ItemPause(const BigInt& number)
    : Qtk30Method(QStringLiteral("ITEM_PAUSE"), qtk::methodTypeText(5), QtkParams{qtk::numberBytes(number)})
{
}

Qtk30ItemUnPause::Qtk30ItemUnPause(const BigInt& number)
    : Qtk30Method(QStringLiteral("ITEM_UNPAUSE"), qtk::methodTypeText(6), QtkParams{qtk::numberBytes(number)})
{
}

Qtk30TransferOwner::Qtk30TransferOwner(const QString& address)
    : Qtk30Method(QStringLiteral("TRANSFER_OWNER"), qtk::methodTypeText(7),
                  QtkParams{qtk::addressBytes(address)})
{
}

} // namespace ruv_web3
