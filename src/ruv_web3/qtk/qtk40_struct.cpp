/*
 * Decodes and builds family 40 calls, with coupons created in batches and then handled by number.
 * Qtk40Method::from chooses a class by code, reads flat parameters by position or coupon records
 * field by field, and calls the matching constructor. That constructor encodes the values again
 * and passes them to QtkMethod, so a decoded call and one built by hand hold their parameters in
 * the same form. Codes 0 to 4 name the same kinds of step as in family 30, but the later ones are
 * shifted by the added COUPON_USE.
 */
#include "ruv_web3/qtk/qtk40_struct.h"

#include "ruv_web3/qtk/qtk_params.h"

namespace ruv_web3 {

using qtk::bytesAt;
using qtk::readAddress;
using qtk::readNumber;
using qtk::readText;

// 0x28 is 2 * 16 + 8 = 40, the number this family goes by.
Qtk40Method::Qtk40Method(QString name, QString methodType, std::optional<QtkParams> params)
    : QtkMethod(QStringLiteral("0x28"), std::move(name), std::move(methodType), std::move(params))
{
}

// Each argument is moved into the field of the same name, so a caller that passes temporaries
// avoids copying the texts.
Qtk40Coupon::Qtk40Coupon(QString text1, QString text2, BigInt number, QString text3, QString text4,
                         QString text5)
    : text1(std::move(text1)), text2(std::move(text2)), number(std::move(number)), text3(std::move(text3)),
      text4(std::move(text4)), text5(std::move(text5))
{
}

// The number stands third, between the texts; from reads it back at index 2, and moving it would
// make a text be read as a number.
QtkParams Qtk40Coupon::getParameters() const
{
    return {qtk::textBytes(text1), qtk::textBytes(text2), qtk::numberBytes(number),
            qtk::textBytes(text3), qtk::textBytes(text4), qtk::textBytes(text5)};
}

std::unique_ptr<Qtk40Method> Qtk40Method::from(const QString& methodType, const QVariantList& params)
{
    switch (qtk::methodCode(methodType)) {
    // Unlike family 30, a number comes before the address, which moves the address from index 2 to
    // index 3.
    case 0:
        return std::make_unique<Qtk40Create>(readText(bytesAt(params, 0)), readText(bytesAt(params, 1)),
                                             readNumber(bytesAt(params, 2)), readAddress(bytesAt(params, 3)));
    // Each element is one coupon record, so the list length is the number of coupons, and an empty
    // list yields an empty batch. If one record can't be read, the exception leaves from and the
    // coupons collected so far are discarded.
    case 1: {
        std::vector<Qtk40Coupon> coupons;
        coupons.reserve(static_cast<size_t>(params.size()));
        for (const QVariant& record : params) {
            // Asks for six fields, the count that Qtk40Coupon::getParameters writes; the fixed
            // indexes below depend on it.
            const QtkParams fields = qtk::recordFields(record, 6);
            coupons.emplace_back(readText(fields[0]), readText(fields[1]), readNumber(fields[2]),
                                 readText(fields[3]), readText(fields[4]), readText(fields[5]));
        }
        return std::make_unique<Qtk40CreateCoupon>(coupons);
    }
    case 2:
        return std::make_unique<Qtk40Transfer>(readAddress(bytesAt(params, 0)),
                                               readNumber(bytesAt(params, 1)));
    case 3:
        return std::make_unique<Qtk40TransferFrom>(
            readAddress(bytesAt(params, 0)), readAddress(bytesAt(params, 1)), readNumber(bytesAt(params, 2)));
    case 4:
        return std::make_unique<Qtk40Approve>(readAddress(bytesAt(params, 0)),
                                              readNumber(bytesAt(params, 1)));
    // Code 5 uses a coupon here but pauses an item in family 30, and both read a single number.
    // Mixing up the families would go unnoticed at this point.
    case 5:
        return std::make_unique<Qtk40CouponUse>(readNumber(bytesAt(params, 0)));
    case 6:
        return std::make_unique<Qtk40CouponPause>(readNumber(bytesAt(params, 0)));
    case 7:
        return std::make_unique<Qtk40CouponUnPause>(readNumber(bytesAt(params, 0)));
    case 8:
        return std::make_unique<Qtk40TransferOwner>(readAddress(bytesAt(params, 0)));
    default:
        break;
    }
    // Codes from 9 up arrive here; the label tells the caller which family rejected the text.
    throw QtkUnknownCodeError(QStringLiteral("qtk40method"), methodType);
}

Qtk40Create::Qtk40Create(const QString& text1, const QString& text2, const BigInt& number,
                         const QString& address)
    : Qtk40Method(QStringLiteral("CREATE"), qtk::methodTypeText(0),
                  QtkParams{qtk::textBytes(text1), qtk::textBytes(text2), qtk::numberBytes(number),
                            qtk::addressBytes(address)})
{
}

namespace {
// Wraps each coupon's six fields into one byte string, so two coupons give two parameters rather
// than twelve. The unnamed namespace keeps this helper local to its source file; family 30 has its
// own for its item type.
QtkParams encodeRecords(const std::vector<Qtk40Coupon>& records)
{
    QtkParams out;
    out.reserve(static_cast<qsizetype>(records.size()));
    for (const Qtk40Coupon& record : records)
        out.append(qtk::encodeRecord(record.getParameters()));
    return out;
}
} // namespace

// Coupons are encoded during construction, so later changes to the caller's vector don't reach
// this call.
Qtk40CreateCoupon::Qtk40CreateCoupon(const std::vector<Qtk40Coupon>& coupons)
    : Qtk40Method(QStringLiteral("CREATE_COUPON"), qtk::methodTypeText(1), encodeRecords(coupons))
{
}

Qtk40Transfer::Qtk40Transfer(const QString& recipient, const BigInt& number)
    : Qtk40Method(QStringLiteral("TRANSFER"), qtk::methodTypeText(2),
                  QtkParams{qtk::addressBytes(recipient), qtk::numberBytes(number)})
{
}

// Holder, recipient, number: the order case 3 reads. The two addresses have the same type, so
// position alone separates them.
Qtk40TransferFrom::Qtk40TransferFrom(const QString& holder, const QString& recipient, const BigInt& number)
    : Qtk40Method(
          QStringLiteral("TRANSFER_FROM"), qtk::methodTypeText(3),
          QtkParams{qtk::addressBytes(holder), qtk::addressBytes(recipient), qtk::numberBytes(number)})
{
}

Qtk40Approve::Qtk40Approve(const QString& address, const BigInt& number)
    : Qtk40Method(QStringLiteral("APPROVE"), qtk::methodTypeText(4),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(number)})
{
}

// Using, pausing and resuming a coupon each carry just its number, and the codes 5, 6 and 7 tell
// them apart.
Qtk40CouponUse::Qtk40CouponUse(const BigInt& number)
    : Qtk40Method(QStringLiteral("COUPON_USE"), qtk::methodTypeText(5), QtkParams{qtk::numberBytes(number)})
{
}

Qtk40CouponPause::Qtk40CouponPause(const BigInt& number)
    : Qtk40Method(QStringLiteral("COUPON_PAUSE"), qtk::methodTypeText(6), QtkParams{qtk::numberBytes(number)})
{
}

Qtk40CouponUnPause::Qtk40CouponUnPause(const BigInt& number)
    : Qtk40Method(QStringLiteral("COUPON_UNPAUSE"), qtk::methodTypeText(7),
                  QtkParams{qtk::numberBytes(number)})
{
}

// Code 8, one above family 30, where changing the owner is 7. A 7 sent here would be read as
// COUPON_UNPAUSE, with the address bytes taken for a number.
Qtk40TransferOwner::Qtk40TransferOwner(const QString& address)
    : Qtk40Method(QStringLiteral("TRANSFER_OWNER"), qtk::methodTypeText(8),
                  QtkParams{qtk::addressBytes(address)})
{
}

} // namespace ruv_web3
