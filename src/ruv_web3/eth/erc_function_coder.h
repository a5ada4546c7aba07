#pragma once

#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "ruv_web3/eth/erc_types.h"

namespace ruv_web3::eth {

// A contract function: its name, the arguments it is called with and the types
// of what it returns (templates for decoding).
class ErcFunction {
public:
    ErcFunction(QString name, std::vector<ErcValue> inputs, std::vector<ErcValue> outputs)
        : m_name(std::move(name)), m_inputs(std::move(inputs)), m_outputs(std::move(outputs))
    {
    }

    // decimals() -> uint256
    static ErcFunction decimals();
    // balanceOf(address) -> uint256
    static ErcFunction balanceOf(const QString& owner);
    // transfer(address,uint256) -> boolean
    static ErcFunction transfer(const QString& to, const BigInt& amount);
    // receiptAccountOf(address) -> string (JSON of the account's amounts, see
    // RuvReceiptAccountOf)
    static ErcFunction receiptAccountOf(const QString& owner);

    const QString& name() const { return m_name; }
    const std::vector<ErcValue>& inputs() const { return m_inputs; }
    const std::vector<ErcValue>& outputs() const { return m_outputs; }

    QStringList inputTypeName() const;
    // name(type1,type2,…)
    QString methodIdSignature() const;
    // First 4 bytes of Keccak-256 of the signature (the selector).
    QByteArray methodId() const;

private:
    QString m_name;
    std::vector<ErcValue> m_inputs;
    std::vector<ErcValue> m_outputs;
};

struct ErcFunctionCoder {
    // Call data: the selector, the heads of the inputs, then the tails of the
    // dynamic ones. Throws AbiException for a value longer than its word.
    static QByteArray encode(const ErcFunction& function);
    // One value per output, read from a call's return data. Throws AbiException
    // when the data is shorter than the outputs announce or an offset or length
    // points past its end.
    static std::vector<ErcValue> decode(const ErcFunction& function, const QByteArray& data);
};

// The answer of receiptAccountOf: amounts in the token's smallest unit, as
// decimal texts.
struct RuvReceiptAccountOf {
    QString availableBalance = QStringLiteral("0");
    QString chargeAmount = QStringLiteral("0");
    QString unlockAmount = QStringLiteral("0");

    // A missing key reads as "0"; throws FormatException when a present key holds
    // anything but a text.
    static RuvReceiptAccountOf fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

} // namespace ruv_web3::eth
