#pragma once

#include <QJsonObject>
#include <QString>

#include "ruv_web3/core/ordered_json.h"

namespace ruv_keystore {

// The platform account identifier of a keystore: citizen id and account number.
class RuvId {
public:
    RuvId() = default;
    RuvId(QString citizenId, qint64 accountNum) : m_citizenId(std::move(citizenId)), m_accountNum(accountNum)
    {
    }

    // Missing keys read as "" and 0; a key of the wrong kind throws.
    static RuvId fromJson(const QJsonObject& json);
    // "citizenId", then "accountNum".
    ruv_web3::OrderedJson toJson() const;

    const QString& citizenId() const { return m_citizenId; }
    qint64 accountNum() const { return m_accountNum; }

    // The citizen id left-padded with "0" to 16 characters (a longer one whole).
    QString getCitizenId() const;
    // The account number in lowercase hex, left-padded with "0" to 4 digits.
    QString getAccountNumber() const;
    // "0x" + getCitizenId() + getAccountNumber().
    QString getRuvId() const;

    bool operator==(const RuvId&) const = default;

private:
    QString m_citizenId;
    qint64 m_accountNum = 0;
};

} // namespace ruv_keystore
