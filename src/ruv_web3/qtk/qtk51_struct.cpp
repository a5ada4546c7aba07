/*
 * Converts poll calls between typed values and the byte strings of a payload. Going out,
 * Qtk51Create packs each poll into one encoded record, while votes, unstaking and results put
 * their values directly in the parameter list. Coming in, from() picks the method by code, reads
 * the values by position and calls the matching constructor. The field order in the getParameters
 * methods and in from() must therefore change together.
 */
#include "ruv_web3/qtk/qtk51_struct.h"

#include "ruv_web3/qtk/qtk_params.h"

namespace ruv_web3 {

using qtk::bytesAt;
using qtk::readAddress;
using qtk::readNumber;
using qtk::readText;

Qtk51Poll::Qtk51Poll(BigInt number1, BigInt number2, QString text1, QString text2, QString address1,
                     BigInt number3, BigInt number4, QString address2, BigInt number5, BigInt number6,
                     BigInt number7, BigInt number8, BigInt number9)
    : number1(std::move(number1)), number2(std::move(number2)), text1(std::move(text1)),
      text2(std::move(text2)), address1(std::move(address1)), number3(std::move(number3)),
      number4(std::move(number4)), address2(std::move(address2)), number5(std::move(number5)),
      number6(std::move(number6)), number7(std::move(number7)), number8(std::move(number8)),
      number9(std::move(number9))
{
}

// The order here is the payload format: indexes 2 and 3 are texts, 4 and 7 are addresses, the rest
// are numbers. from() reads by these positions, so moving an entry would put values into other
// fields.
QtkParams Qtk51Poll::getParameters() const
{
    return {qtk::numberBytes(number1), qtk::numberBytes(number2),   qtk::textBytes(text1),
            qtk::textBytes(text2),     qtk::addressBytes(address1), qtk::numberBytes(number3),
            qtk::numberBytes(number4), qtk::addressBytes(address2), qtk::numberBytes(number5),
            qtk::numberBytes(number6), qtk::numberBytes(number7),   qtk::numberBytes(number8),
            qtk::numberBytes(number9)};
}

QtkParams Qtk51Result::getParameters() const
{
    QtkParams out;
    out.reserve(static_cast<qsizetype>(numbers.size()));
    for (const BigInt& number : numbers)
        out.append(qtk::numberBytes(number));
    return out;
}

Qtk51Method::Qtk51Method(QString name, QString methodType, std::optional<QtkParams> params)
    : QtkMethod(QStringLiteral("0x33"), std::move(name), std::move(methodType), std::move(params))
{
}

std::unique_ptr<Qtk51Method> Qtk51Method::from(const QString& methodType, const QVariantList& params)
{
    switch (qtk::methodCode(methodType)) {
    case 0: {
        std::vector<Qtk51Poll> polls;
        polls.reserve(static_cast<size_t>(params.size()));
        for (const QVariant& record : params) {
            // A poll may arrive as a byte string or a nested list. recordFields accepts both,
            // drops fields past the thirteenth and throws when there are fewer, so f[0] to f[12]
            // are in range.
            const QtkParams f = qtk::recordFields(record, 13);
            polls.emplace_back(readNumber(f[0]), readNumber(f[1]), readText(f[2]), readText(f[3]),
                               readAddress(f[4]), readNumber(f[5]), readNumber(f[6]), readAddress(f[7]),
                               readNumber(f[8]), readNumber(f[9]), readNumber(f[10]), readNumber(f[11]),
                               readNumber(f[12]));
        }
        return std::make_unique<Qtk51Create>(polls);
    }
    case 1: {
        const BigInt number = readNumber(bytesAt(params, 0));
        // The flag comes back through its number: the byte 01 reads as 1 and gives true, the empty
        // string reads as 0 and gives false. Another number, such as 2, also gives false.
        return std::make_unique<Qtk51VoteInPoll>(number, readNumber(bytesAt(params, 1)) == 1);
    }
    case 2:
        return std::make_unique<Qtk51UnStakeTokens>(readNumber(bytesAt(params, 0)));
    case 3:
        // Codes 3 and 4 take no values, so elements in params are not looked at.
        return std::make_unique<Qtk51EmergencyStopPoll>();
    case 4:
        return std::make_unique<Qtk51FinishPoll>();
    case 5: {
        std::array<BigInt, 7> numbers;
        // Reads positions 0 to 6. With six elements the last pass makes bytesAt throw that
        // parameter 7 is needed but 6 are there.
        for (int i = 0; i < 7; ++i)
            numbers[static_cast<size_t>(i)] = readNumber(bytesAt(params, i));
        return std::make_unique<Qtk51WritePollResult>(Qtk51Result(numbers));
    }
    default:
        break;
    }
    throw QtkUnknownCodeError(QStringLiteral("qtk51method"), methodType);
}

namespace {
// Gives one entry per poll, so the parameter count equals the number of polls, the factor that
// calcQtkNeedGas applies to the byte charge.
QtkParams encodePolls(const std::vector<Qtk51Poll>& polls)
{
    QtkParams out;
    out.reserve(static_cast<qsizetype>(polls.size()));
    for (const Qtk51Poll& poll : polls)
        out.append(qtk::encodeRecord(poll.getParameters()));
    return out;
}
} // namespace

Qtk51Create::Qtk51Create(const std::vector<Qtk51Poll>& polls)
    : Qtk51Method(QStringLiteral("CREATE_POLL"), qtk::methodTypeText(0), encodePolls(polls))
{
}

Qtk51VoteInPoll::Qtk51VoteInPoll(const BigInt& number, bool flag)
    : Qtk51Method(QStringLiteral("VOTE_IN_POLL"), qtk::methodTypeText(1),
                  QtkParams{qtk::numberBytes(number), flag ? QByteArray(1, '\x01') : QByteArray()})
{
}

Qtk51UnStakeTokens::Qtk51UnStakeTokens(const BigInt& number)
    : Qtk51Method(QStringLiteral("UNSTAKE_TOKENS"), qtk::methodTypeText(2),
                  QtkParams{qtk::numberBytes(number)})
{
}

Qtk51EmergencyStopPoll::Qtk51EmergencyStopPoll()
    : Qtk51Method(QStringLiteral("EMERGENCY_STOP_POLL"), qtk::methodTypeText(3))
{
}

Qtk51FinishPoll::Qtk51FinishPoll() : Qtk51Method(QStringLiteral("FINISH_POLL"), qtk::methodTypeText(4)) {}

Qtk51WritePollResult::Qtk51WritePollResult(const Qtk51Result& result)
    : Qtk51Method(QStringLiteral("WRITE_POLL_RESULTS"), qtk::methodTypeText(5), result.getParameters())
{
}

} // namespace ruv_web3
