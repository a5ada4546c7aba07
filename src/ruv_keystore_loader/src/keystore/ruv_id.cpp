/*
 * Reads and writes the two fields as stored, and pads them only when the identifier text is built.
 */
#include "ruv_keystore_loader/src/keystore/ruv_id.h"

#include "ruv_keystore_loader/src/keystore/json_fields.h"

namespace ruv_keystore {

RuvId RuvId::fromJson(const QJsonObject& json)
{
    return RuvId(textField(json, QStringLiteral("citizenId")).value_or(QString()),
                 integerField(json, QStringLiteral("accountNum")).value_or(0));
}

ruv_web3::OrderedJson RuvId::toJson() const
{
    auto json = ruv_web3::OrderedJson::object();
    json.insert(QStringLiteral("citizenId"), m_citizenId).insert(QStringLiteral("accountNum"), m_accountNum);
    return json;
}

QString RuvId::getCitizenId() const
{
    return m_citizenId.rightJustified(16, QLatin1Char('0'));
}

QString RuvId::getAccountNumber() const
{
    return QString::number(m_accountNum, 16).rightJustified(4, QLatin1Char('0'));
}

QString RuvId::getRuvId() const
{
    // Citizen id "ab" with account 255 gives "0x00000000000000ab00ff". Padding never shortens, so
    // account 65536 adds five digits, "10000".
    return QStringLiteral("0x") + getCitizenId() + getAccountNumber();
}

} // namespace ruv_keystore
