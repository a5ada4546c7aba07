/*
 * Converts QTK20 methods between typed values and raw parameter bytes. Each constructor encodes
 * its arguments and passes a name, a method code and the bytes up to the base class; from() goes
 * the other way, decoding received parameters and calling those same constructors. Codes and
 * parameter orders therefore stand in two places, in the switch and in the constructors, and must
 * change together.
 */
#include "ruv_web3/qtk/qtk20_struct.h"

#include "ruv_web3/qtk/qtk_params.h"

namespace ruv_web3 {

using qtk::paramAt;
using qtk::readAddress;
using qtk::readNumber;
using qtk::readText;

// Fixes the family for every method below: "0x14" is 20, the number the call descriptions look up.
Qtk20Method::Qtk20Method(QString name, QString methodType, std::optional<QtkParams> params)
    : QtkMethod(QStringLiteral("0x14"), std::move(name), std::move(methodType), std::move(params))
{
}

// Reads just the positions a method defines and builds a fresh object from them. A TRANSFER that
// arrives with three parameters thus comes out with two, and encoding it again no longer gives the
// received bytes.
std::unique_ptr<Qtk20Method> Qtk20Method::from(const QString& methodType, const QtkParams& params)
{
    switch (qtk::methodCode(methodType)) {
    case 0:
        // C++ leaves the evaluation order of these arguments open; reading each by its index keeps
        // the result independent of it.
        return std::make_unique<Qtk20Create>(readText(paramAt(params, 0)), readText(paramAt(params, 1)),
                                             readNumber(paramAt(params, 2)), readAddress(paramAt(params, 3)));
    case 1:
        return std::make_unique<Qtk20Transfer>(readAddress(paramAt(params, 0)),
                                               readNumber(paramAt(params, 1)));
    case 2:
        return std::make_unique<Qtk20TransferFrom>(
            readAddress(paramAt(params, 0)), readAddress(paramAt(params, 1)), readNumber(paramAt(params, 2)));
    case 3:
        return std::make_unique<Qtk20Approve>(readAddress(paramAt(params, 0)),
                                              readNumber(paramAt(params, 1)));
    case 4:
        return std::make_unique<Qtk20DecreaseApprove>(readAddress(paramAt(params, 0)),
                                                      readNumber(paramAt(params, 1)));
    case 5:
        return std::make_unique<Qtk20Mint>(readAddress(paramAt(params, 0)), readNumber(paramAt(params, 1)));
    case 6:
        return std::make_unique<Qtk20Burn>(readAddress(paramAt(params, 0)), readNumber(paramAt(params, 1)));
    case 7:
        // Any parameters that came with a pause are not looked at.
        return std::make_unique<Qtk20Pause>();
    case 8:
        return std::make_unique<Qtk20UnPause>();
    case 9:
        return std::make_unique<Qtk20TransferOwner>(readAddress(paramAt(params, 0)));
    default:
        break;
    }
    // Reached only for a code outside 0 to 9, as each case above returns. The error carries the
    // received text.
    throw QtkUnknownCodeError(QStringLiteral("qtk20method"), methodType);
}

// The number sits third, between the two texts and the address, matching the positions from()
// reads.
Qtk20Create::Qtk20Create(const QString& text1, const QString& text2, const BigInt& number,
                         const QString& address)
    : Qtk20Method(QStringLiteral("CREATE"), qtk::methodTypeText(0),
                  QtkParams{qtk::textBytes(text1), qtk::textBytes(text2), qtk::numberBytes(number),
                            qtk::addressBytes(address)})
{
}

Qtk20Transfer::Qtk20Transfer(const QString& recipient, const BigInt& amount)
    : Qtk20Method(QStringLiteral("TRANSFER"), qtk::methodTypeText(1),
                  QtkParams{qtk::addressBytes(recipient), qtk::numberBytes(amount)})
{
}

// Holder before recipient: both are address texts, so the compiler cannot catch a swap that would
// reverse the transfer.
Qtk20TransferFrom::Qtk20TransferFrom(const QString& holder, const QString& recipient, const BigInt& amount)
    : Qtk20Method(
          QStringLiteral("TRANSFER_FROM"), qtk::methodTypeText(2),
          QtkParams{qtk::addressBytes(holder), qtk::addressBytes(recipient), qtk::numberBytes(amount)})
{
}

Qtk20Approve::Qtk20Approve(const QString& address, const BigInt& amount)
    : Qtk20Method(QStringLiteral("APPROVE"), qtk::methodTypeText(3),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(amount)})
{
}

// Encoded exactly like an approval; only the name and the code, 4 instead of 3, tell the two
// apart.
Qtk20DecreaseApprove::Qtk20DecreaseApprove(const QString& address, const BigInt& amount)
    : Qtk20Method(QStringLiteral("DECREASE_APPROVE"), qtk::methodTypeText(4),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(amount)})
{
}

// markOf() recognises new units by this exact name, so changing it would lose the mark.
Qtk20Mint::Qtk20Mint(const QString& address, const BigInt& amount)
    : Qtk20Method(QStringLiteral("MINT"), qtk::methodTypeText(5),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(amount)})
{
}

Qtk20Burn::Qtk20Burn(const QString& address, const BigInt& amount)
    : Qtk20Method(QStringLiteral("BURN"), qtk::methodTypeText(6),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(amount)})
{
}

// Passes no parameters, which leaves the third argument to the base constructor's default.
Qtk20Pause::Qtk20Pause() : Qtk20Method(QStringLiteral("PAUSE"), qtk::methodTypeText(7)) {}

Qtk20UnPause::Qtk20UnPause() : Qtk20Method(QStringLiteral("UNPAUSE"), qtk::methodTypeText(8)) {}

// The name must equal the one in the shape table, or the description of such a call becomes
// Undecodable instead of an owner change.
Qtk20TransferOwner::Qtk20TransferOwner(const QString& address)
    : Qtk20Method(QStringLiteral("TRANSFER_OWNER"), qtk::methodTypeText(9),
                  QtkParams{qtk::addressBytes(address)})
{
}

} // namespace ruv_web3
