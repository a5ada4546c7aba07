/*
 * Turns family 21 calls into typed method objects and back into a code text with an ordered list
 * of parameter byte strings. Decoding enters through Qtk21Method::from, which picks a class by
 * code and reads each position as text, number or address. The constructor it then calls encodes
 * those values again and hands them, with a name and the code text, to QtkMethod. Building a call
 * by hand uses the same constructors, so both routes end in the same base state. For each class,
 * the code, order and kind of parameters in its constructor must match its case in from.
 */
#include "ruv_web3/qtk/qtk21_struct.h"

#include "ruv_web3/qtk/qtk_params.h"

namespace ruv_web3 {

using qtk::paramAt;
using qtk::readAddress;
using qtk::readNumber;
using qtk::readText;

// Fixes the family text for all derived classes, so none of them can pass a wrong one: 0x15 is 1 *
// 16 + 5 = 21, the number given to QtkFamilyStruct in the header. The arguments are taken by value
// and moved on, and params stays an empty optional for methods that pass none.
Qtk21Method::Qtk21Method(QString name, QString methodType, std::optional<QtkParams> params)
    : QtkMethod(QStringLiteral("0x15"), std::move(name), std::move(methodType), std::move(params))
{
}

// Arguments are read in full before make_unique runs, so a read that throws leaves no half-built
// object behind. C++ doesn't fix the order in which those arguments are evaluated: when two
// parameters are bad, which one is reported first is not defined.
std::unique_ptr<Qtk21Method> Qtk21Method::from(const QString& methodType, const QtkParams& params)
{
    // The numbers here are the same ones the constructors below give to methodTypeText. Changing
    // one side alone would make a built call decode as another method.
    switch (qtk::methodCode(methodType)) {
    // Five parameters, with the address last at index 4. Family 22 has one number less in its
    // create call, so there the address sits at index 3.
    case 0:
        return std::make_unique<Qtk21Create>(readText(paramAt(params, 0)), readText(paramAt(params, 1)),
                                             readNumber(paramAt(params, 2)), readNumber(paramAt(params, 3)),
                                             readAddress(paramAt(params, 4)));
    case 1:
        return std::make_unique<Qtk21Transfer>(readAddress(paramAt(params, 0)),
                                               readNumber(paramAt(params, 1)));
    case 2:
        return std::make_unique<Qtk21TransferFrom>(
            readAddress(paramAt(params, 0)), readAddress(paramAt(params, 1)), readNumber(paramAt(params, 2)));
    case 3:
        return std::make_unique<Qtk21Approve>(readAddress(paramAt(params, 0)),
                                              readNumber(paramAt(params, 1)));
    case 4:
        return std::make_unique<Qtk21DecreaseApprove>(readAddress(paramAt(params, 0)),
                                                      readNumber(paramAt(params, 1)));
    // Codes 5 and 6 take the same address and number, so nothing in the parameters tells a mint
    // from a burn; the code alone decides.
    case 5:
        return std::make_unique<Qtk21Mint>(readAddress(paramAt(params, 0)), readNumber(paramAt(params, 1)));
    case 6:
        return std::make_unique<Qtk21Burn>(readAddress(paramAt(params, 0)), readNumber(paramAt(params, 1)));
    case 7:
        return std::make_unique<Qtk21Pause>();
    case 8:
        return std::make_unique<Qtk21UnPause>();
    case 9:
        return std::make_unique<Qtk21TransferOwner>(readAddress(paramAt(params, 0)));
    // Example: code 10 with an address and two numbers gives a Qtk21LockTransfer, whose
    // constructor writes code 10 again and the three values in the same order.
    case 10:
        return std::make_unique<Qtk21LockTransfer>(
            readAddress(paramAt(params, 0)), readNumber(paramAt(params, 1)), readNumber(paramAt(params, 2)));
    case 11:
        return std::make_unique<Qtk21UnLockAmount>(readAddress(paramAt(params, 0)),
                                                   readNumber(paramAt(params, 1)));
    case 12:
        return std::make_unique<Qtk21RestoreLockAmount>(readAddress(paramAt(params, 0)),
                                                        readNumber(paramAt(params, 1)));
    // Codes 13 and 14 carry no address: their number is at index 0, not at index 1 as in the other
    // amount methods.
    case 13:
        return std::make_unique<Qtk21AddLockAmount>(readNumber(paramAt(params, 0)));
    case 14:
        return std::make_unique<Qtk21SubLockAmount>(readNumber(paramAt(params, 0)));
    case 15:
        return std::make_unique<Qtk21AccountLock>(readAddress(paramAt(params, 0)));
    case 16:
        return std::make_unique<Qtk21AccountUnLock>(readAddress(paramAt(params, 0)));
    default:
        break;
    }
    // Reached for a code outside 0 to 16, such as 17, since each case above returns. The error
    // carries the text as the caller gave it, not the number derived from it.
    throw QtkUnknownCodeError(QStringLiteral("qtk21method"), methodType);
}

// The braced list is evaluated left to right and its order is the parameter order that case 0
// reads: two texts, two numbers, address.
Qtk21Create::Qtk21Create(const QString& text1, const QString& text2, const BigInt& number1,
                         const BigInt& number2, const QString& address)
    : Qtk21Method(QStringLiteral("CREATE"), qtk::methodTypeText(0),
                  QtkParams{qtk::textBytes(text1), qtk::textBytes(text2), qtk::numberBytes(number1),
                            qtk::numberBytes(number2), qtk::addressBytes(address)})
{
}

Qtk21Transfer::Qtk21Transfer(const QString& recipient, const BigInt& amount)
    : Qtk21Method(QStringLiteral("TRANSFER"), qtk::methodTypeText(1),
                  QtkParams{qtk::addressBytes(recipient), qtk::numberBytes(amount)})
{
}

// The holder goes first and the recipient second. Both are plain QString values, so swapping them
// compiles and changes the direction of the transfer without an error here.
Qtk21TransferFrom::Qtk21TransferFrom(const QString& holder, const QString& recipient, const BigInt& amount)
    : Qtk21Method(
          QStringLiteral("TRANSFER_FROM"), qtk::methodTypeText(2),
          QtkParams{qtk::addressBytes(holder), qtk::addressBytes(recipient), qtk::numberBytes(amount)})
{
}

Qtk21Approve::Qtk21Approve(const QString& address, const BigInt& amount)
    : Qtk21Method(QStringLiteral("APPROVE"), qtk::methodTypeText(3),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(amount)})
{
}

Qtk21DecreaseApprove::Qtk21DecreaseApprove(const QString& address, const BigInt& amount)
    : Qtk21Method(QStringLiteral("DECREASE_APPROVE"), qtk::methodTypeText(4),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(amount)})
{
}

Qtk21Mint::Qtk21Mint(const QString& address, const BigInt& amount)
    : Qtk21Method(QStringLiteral("MINT"), qtk::methodTypeText(5),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(amount)})
{
}

Qtk21Burn::Qtk21Burn(const QString& address, const BigInt& amount)
    : Qtk21Method(QStringLiteral("BURN"), qtk::methodTypeText(6),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(amount)})
{
}

// No third argument, so the base gets an empty optional rather than a list with no elements.
// UNPAUSE below does the same.
Qtk21Pause::Qtk21Pause() : Qtk21Method(QStringLiteral("PAUSE"), qtk::methodTypeText(7)) {}

Qtk21UnPause::Qtk21UnPause() : Qtk21Method(QStringLiteral("UNPAUSE"), qtk::methodTypeText(8)) {}

Qtk21TransferOwner::Qtk21TransferOwner(const QString& address)
    : Qtk21Method(QStringLiteral("TRANSFER_OWNER"), qtk::methodTypeText(9),
                  QtkParams{qtk::addressBytes(address)})
{
}

// number1 and number2 have the same type and are told apart by position alone, at indexes 1 and 2.
// A caller that swaps them gets a valid but different call.
Qtk21LockTransfer::Qtk21LockTransfer(const QString& address, const BigInt& number1, const BigInt& number2)
    : Qtk21Method(QStringLiteral("LOCK_TRANSFER"), qtk::methodTypeText(10),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(number1), qtk::numberBytes(number2)})
{
}

Qtk21UnLockAmount::Qtk21UnLockAmount(const QString& address, const BigInt& amount)
    : Qtk21Method(QStringLiteral("UNLOCK_AMOUNT"), qtk::methodTypeText(11),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(amount)})
{
}

Qtk21RestoreLockAmount::Qtk21RestoreLockAmount(const QString& address, const BigInt& amount)
    : Qtk21Method(QStringLiteral("RESTORE_LOCK_AMOUNT"), qtk::methodTypeText(12),
                  QtkParams{qtk::addressBytes(address), qtk::numberBytes(amount)})
{
}

// One parameter only: the amount is written at index 0, where case 13 reads it. Putting anything
// before it would shift that read.
Qtk21AddLockAmount::Qtk21AddLockAmount(const BigInt& amount)
    : Qtk21Method(QStringLiteral("ADD_LOCK_AMOUNT"), qtk::methodTypeText(13),
                  QtkParams{qtk::numberBytes(amount)})
{
}

Qtk21SubLockAmount::Qtk21SubLockAmount(const BigInt& amount)
    : Qtk21Method(QStringLiteral("SUB_LOCK_AMOUNT"), qtk::methodTypeText(14),
                  QtkParams{qtk::numberBytes(amount)})
{
}

// Locking and unlocking an account have the same single address parameter and differ in code, 15
// here and 16 below.
Qtk21AccountLock::Qtk21AccountLock(const QString& address)
    : Qtk21Method(QStringLiteral("ACCOUNT_LOCK"), qtk::methodTypeText(15),
                  QtkParams{qtk::addressBytes(address)})
{
}

Qtk21AccountUnLock::Qtk21AccountUnLock(const QString& address)
    : Qtk21Method(QStringLiteral("ACCOUNT_UNLOCK"), qtk::methodTypeText(16),
                  QtkParams{qtk::addressBytes(address)})
{
}

} // namespace ruv_web3
