/*
 * Maps family 22 codes to typed methods and encodes typed arguments back into parameter byte
 * strings. Qtk22Method::from decodes the strings and calls a concrete constructor, which encodes
 * them again in the same order and passes them to QtkMethod. The code numbers are meaningful
 * within this family only, so a caller has to settle the family before using from.
 */
#include "ruv_web3/qtk/qtk22_struct.h"

#include "ruv_web3/qtk/qtk_params.h"

namespace ruv_web3 {

using qtk::paramAt;
using qtk::readAddress;
using qtk::readNumber;
using qtk::readText;

// 0x16 is 1 * 16 + 6 = 22, matching the number of Qtk22Struct. Subclasses supply just the name,
// the code and their parameters.
Qtk22Method::Qtk22Method(QString name, QString methodType, std::optional<QtkParams> params)
    : QtkMethod(QStringLiteral("0x16"), std::move(name), std::move(methodType), std::move(params))
{
}

std::unique_ptr<Qtk22Method> Qtk22Method::from(const QString& methodType, const QtkParams& params)
{
    switch (qtk::methodCode(methodType)) {
    case 0:
        return std::make_unique<Qtk22Create>(readText(paramAt(params, 0)), readText(paramAt(params, 1)),
                                             readNumber(paramAt(params, 2)), readAddress(paramAt(params, 3)));
    case 1:
        return std::make_unique<Qtk22Transfer>(readAddress(paramAt(params, 0)),
                                               readNumber(paramAt(params, 1)));
    case 2:
        return std::make_unique<Qtk22TransferFrom>(
            readAddress(paramAt(params, 0)), readAddress(paramAt(params, 1)), readNumber(paramAt(params, 2)));
    // Code 3 is a mint here but an approve in family 21, and both take an address and a number.
    // Parameters sent to the wrong family's from would therefore decode without an error into a
    // different action.
    case 3:
        return std::make_unique<Qtk22Mint>(readAddress(paramAt(params, 0)), readNumber(paramAt(params, 1)));
    case 4:
        return std::make_unique<Qtk22Burn>(readAddress(paramAt(params, 0)), readNumber(paramAt(params, 1)));
    case 5:
        return std::make_unique<Qtk22Pause>();
    case 6:
        return std::make_unique<Qtk22UnPause>();
    case 7:
        return std::make_unique<Qtk22TransferOwner>(readAddress(paramAt(params, 0)));
    // The parameter list isn't looked at for this code, nor for 5 and 6, so extra elements cause
    // no error and are dropped from the new object.
    case 8:
        return std::make_unique<Qtk22SetAuthority>();
    default:
        break;
    }
    // Codes from 9 up end here, including those that are valid in family 21.
    throw QtkUnknownCodeError(QStringLiteral("qtk22method"), methodType);
}

// Texts at 0 and 1, number at 2, address at 3; case 0 depends on these positions.
Qtk22Create::Qtk22Create(const QString& text1, const QString& text2, const BigInt& number,
                         const QString& address)
    : Qtk22Method(QStringLiteral("CREATE"), qtk::methodTypeText(0),
                  QtkParams{qtk::textBytes(text1), qtk::textBytes(text2), qtk::numberBytes(number),
                            qtk::addressBytes(address)})
{
}

Qtk22Transfer::Qtk22Transfer(const QString& recipient, const BigInt& amount)
    : Qtk22Method(QStringLiteral("TRANSFER"), qtk::methodTypeText(1),
                  QtkParams{qtk::addressBytes(recipient), qtk::numberBytes(amount)})
{
}

Qtk22TransferFrom::Qtk22TransferFrom(const QString& holder, const QString& recipient, const BigInt& amount)
    : Qtk22Method(
          QStringLiteral("TRANSFER_FROM"), qtk::methodTypeText(2),
          QtkParams{qtk::addressBytes(holder), qtk::addressBytes(recipient), qtk::numberBytes(amount)})
{
}

// Code 3 follows directly on TRANSFER_FROM because this family has no approve methods, which hold
// 3 and 4 in family 21.
Qtk22Mint::Qtk22Mint(const QString& address, const BigInt& amount)
    : Qtk22Method(QStringLiteral("MINT"), qtk::methodTypeText(3),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(amount)})
{
}

Qtk22Burn::Qtk22Burn(const QString& address, const BigInt& amount)
    : Qtk22Method(QStringLiteral("BURN"), qtk::methodTypeText(4),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(amount)})
{
}

Qtk22Pause::Qtk22Pause() : Qtk22Method(QStringLiteral("PAUSE"), qtk::methodTypeText(5)) {}

Qtk22UnPause::Qtk22UnPause() : Qtk22Method(QStringLiteral("UNPAUSE"), qtk::methodTypeText(6)) {}

Qtk22TransferOwner::Qtk22TransferOwner(const QString& address)
    : Qtk22Method(QStringLiteral("TRANSFER_OWNER"), qtk::methodTypeText(7),
                  QtkParams{qtk::addressBytes(address)})
{
}

// Takes no arguments and passes no parameter list, so the call consists of its name and code.
Qtk22SetAuthority::Qtk22SetAuthority() : Qtk22Method(QStringLiteral("SET_AUTHORITY"), qtk::methodTypeText(8))
{
}

} // namespace ruv_web3
