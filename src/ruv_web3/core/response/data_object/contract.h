#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "ruv_web3/core/ordered_json.h"
#include "ruv_web3/utils/big_int.h"

namespace ruv_web3 {

// One QTK token contract.
struct Contract {
    QString cpoint = QStringLiteral("0x");
    QString total = QStringLiteral("0x");
    QString creator = QStringLiteral("0x");
    std::optional<QString> name;
    QString owner = QStringLiteral("0x");
    QString state = QStringLiteral("0x");
    QString stateCode = QStringLiteral("0x");
    std::optional<QString> symbol;
    // The token family, "qtk20", "qtk21"...; "unknown" when not sent.
    QString type = QStringLiteral("unknown");
    QString lock = QStringLiteral("0x");

    static Contract fromJson(const QJsonObject& json);
    OrderedJson toJson() const;
};

// One account's holding in one QTK contract.
struct ContractAccount {
    QString balance = QStringLiteral("0x");
    QStringList index;
    QString lockBalance = QStringLiteral("0x");
    std::optional<QString> state;
    QString stateCode = QStringLiteral("0x");

    static ContractAccount fromJson(const QJsonObject& json);
    OrderedJson toJson() const;
    // Amounts in the smallest unit; bad hex gives 0 with the library's log line.
    BigInt getBalance() const;
    BigInt getLockBalance() const;
};

// The platform-coin holding of one account.
struct Deposit {
    QString account = QStringLiteral("0x");
    QString balance = QStringLiteral("0x");
    QString deposit = QStringLiteral("0x");

    static Deposit fromJson(const QJsonObject& json);
    OrderedJson toJson() const;
    BigInt getBalance() const;
    // The deposited amount.
    BigInt getLockBalance() const;
};

} // namespace ruv_web3
