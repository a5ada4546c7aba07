/*
 * Derives an Ethereum address from a private key and carries it to and from JSON in the spelling
 * it came in; only getAddress settles the "0x" prefix.
 */
#include "ruv_keystore_loader/src/keystore/ethereum.h"

#include "ruv_keystore_loader/src/keystore/json_fields.h"
#include "ruv_keystore_loader/src/keystore/secret_bytes.h"
#include "ruv_web3/crypto/ec_key_pair.h"

namespace ruv_keystore {

Ethereum Ethereum::fromPrivateKey(const QByteArray& privateKey)
{
    return Ethereum(keystoreHexEncode(ruv_web3::ECKeyPair(privateKey).address()));
}

Ethereum Ethereum::fromJson(const QJsonObject& json)
{
    return Ethereum(textField(json, QStringLiteral("address")).value_or(QString()));
}

ruv_web3::OrderedJson Ethereum::toJson() const
{
    auto json = ruv_web3::OrderedJson::object();
    json.insert(QStringLiteral("address"), m_address);
    return json;
}

QString Ethereum::getAddress() const
{
    // "0xab" and "ab" both come out as "0xab", and an empty address as a bare "0x".
    const QString bare = m_address.startsWith(QStringLiteral("0x")) ? m_address.mid(2) : m_address;
    return QStringLiteral("0x") + bare;
}

} // namespace ruv_keystore
