#pragma once

#include <QJsonObject>
#include <QString>

#include "ruv_web3/core/ordered_json.h"

namespace ruv_web3 {

// The identity record of one RuvID. Every field is a text, "0x" when not sent.
struct Citizen {
    QString ca = QStringLiteral("0x");
    QString aKeyPubH = QStringLiteral("0x");
    QString country = QStringLiteral("0x");
    QString credit = QStringLiteral("0x");
    QString from = QStringLiteral("0x");
    QString role = QStringLiteral("0x");
    QString status = QStringLiteral("0x");
    QString ruvId = QStringLiteral("0x");
    QString to = QStringLiteral("0x");
    QString vFlag = QStringLiteral("0x");
    QString refCode = QStringLiteral("0x");
    QString nonce = QStringLiteral("0x");

    static Citizen fromJson(const QJsonObject& json);
    OrderedJson toJson() const;
};

} // namespace ruv_web3
