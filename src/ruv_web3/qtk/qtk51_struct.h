#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QVariantList>

#include "ruv_web3/qtk/qtk_struct.h"

// Family 51 ("0x33"): poll contracts. Polls are created in batches, votes are
// cast, staked tokens withdrawn, a poll is stopped or finished and its results
// written. Its calls cost only the per-byte charge.
namespace ruv_web3 {

class Qtk51Struct final : public QtkFamilyStruct<Qtk51Struct, 51> {
public:
    using QtkFamilyStruct::QtkFamilyStruct;
};

// One poll of a CREATE_POLL batch: thirteen fields in payload order.
class Qtk51Poll {
public:
    Qtk51Poll(BigInt number1, BigInt number2, QString text1, QString text2, QString address1, BigInt number3,
              BigInt number4, QString address2, BigInt number5, BigInt number6, BigInt number7,
              BigInt number8, BigInt number9);

    BigInt number1;
    BigInt number2;
    QString text1;
    QString text2;
    QString address1;
    BigInt number3;
    BigInt number4;
    QString address2;
    BigInt number5;
    BigInt number6;
    BigInt number7;
    BigInt number8;
    BigInt number9;

    // The thirteen field byte strings in order.
    QtkParams getParameters() const;
};

// The results of a poll: seven numbers.
class Qtk51Result {
public:
    explicit Qtk51Result(std::array<BigInt, 7> numbers) : numbers(std::move(numbers)) {}

    std::array<BigInt, 7> numbers;

    QtkParams getParameters() const;
};

class Qtk51Method : public QtkMethod {
public:
    // The method that a code text names, read from the parameter list as a payload
    // decodes it (byte strings, and nested lists for polls). Throws
    // QtkUnknownCodeError ("qtk51method") for an unknown code, QtkRangeError for
    // too few elements and QtkTypeError for an element of the wrong kind.
    static std::unique_ptr<Qtk51Method> from(const QString& methodType, const QVariantList& params);

    BigInt getDefaultGas() const override { return 0; }

protected:
    Qtk51Method(QString name, QString methodType, std::optional<QtkParams> params = std::nullopt);
};

// Creates several polls at once: each poll is one parameter, the byte string that
// holds the RLP list of its thirteen fields.
class Qtk51Create final : public Qtk51Method {
public:
    explicit Qtk51Create(const std::vector<Qtk51Poll>& polls);
    BigInt getMethodGas() const override { return 0; }
};

// The vote flag is written as the byte 01 (true) or the empty string (false).
class Qtk51VoteInPoll final : public Qtk51Method {
public:
    Qtk51VoteInPoll(const BigInt& number, bool flag);
    BigInt getMethodGas() const override { return 0; }
};

class Qtk51UnStakeTokens final : public Qtk51Method {
public:
    explicit Qtk51UnStakeTokens(const BigInt& number);
    BigInt getMethodGas() const override { return 0; }
};

class Qtk51EmergencyStopPoll final : public Qtk51Method {
public:
    Qtk51EmergencyStopPoll();
    BigInt getMethodGas() const override { return 0; }
};

class Qtk51FinishPoll final : public Qtk51Method {
public:
    Qtk51FinishPoll();
    BigInt getMethodGas() const override { return 0; }
};

// The result's seven numbers are the parameters themselves, not a nested record.
class Qtk51WritePollResult final : public Qtk51Method {
public:
    explicit Qtk51WritePollResult(const Qtk51Result& result);
    BigInt getMethodGas() const override { return 0; }
};

} // namespace ruv_web3
