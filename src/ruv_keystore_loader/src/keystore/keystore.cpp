/*
 * Converts a whole keystore record between JSON and memory. Reading hands each nested object to
 * its own class and fills in defaults for absent fields, so a field of the wrong kind throws where
 * a missing one does not. Writing emits the same twelve keys in a fixed order, whatever was absent
 * on reading. The address getters have an answer for a missing block too.
 */
#include "ruv_keystore_loader/src/keystore/keystore.h"

#include "ruv_keystore_loader/src/keystore/json_fields.h"

namespace ruv_keystore {
namespace {

// Block needs a static fromJson that takes a QJsonObject. An empty object {} counts as present and
// is parsed.
template <typename Block> std::optional<Block> blockField(const QJsonObject& json, const QString& key)
{
    const std::optional<QJsonObject> object = objectField(json, key);
    if (!object)
        return std::nullopt;
    return Block::fromJson(*object);
}

// An absent block is written as {}. Read again, an absent Ethereum block becomes a present one
// with an empty address, for which getEthereum still answers "0x".
template <typename Block> ruv_web3::OrderedJson blockJson(const std::optional<Block>& block)
{
    return block ? block->toJson() : ruv_web3::OrderedJson::object();
}

QString text(const QJsonObject& json, const char* key)
{
    return textField(json, QLatin1String(key)).value_or(QString());
}

} // namespace

Keystore::Keystore(Crypto crypto, QString pubHash, QString address, std::optional<RuvId> ruvId,
                   std::optional<Ethereum> ethereum, std::optional<Bitcoin> bitcoin, QString id, QString name,
                   QString role, QString state, qint64 createdAt, qint64 version)
    : m_crypto(std::move(crypto)), m_pubHash(std::move(pubHash)), m_address(std::move(address)),
      m_ruvId(std::move(ruvId)), m_ethereum(std::move(ethereum)), m_bitcoin(std::move(bitcoin)),
      m_id(std::move(id)), m_name(std::move(name)), m_role(std::move(role)), m_state(std::move(state)),
      m_createdAt(createdAt), m_version(version)
{
}

Keystore Keystore::fromJson(const QJsonObject& json)
{
    const std::optional<QJsonObject> crypto = objectField(json, QStringLiteral("crypto"));
    // A record without "crypto" gets a fresh block that holds no key: its ciphertext is empty, so
    // asyncVerify on it throws "invalid ciphertext.". C++ fixes no order for evaluating these
    // arguments, so with several bad fields it is open which one is reported.
    return Keystore(crypto ? Crypto::fromJson(*crypto) : Crypto::newInstance(), text(json, "pubHash"),
                    text(json, "address"), blockField<RuvId>(json, QStringLiteral("ruvId")),
                    blockField<Ethereum>(json, QStringLiteral("ethereum")),
                    blockField<Bitcoin>(json, QStringLiteral("bitcoin")), text(json, "id"),
                    text(json, "name"), text(json, "role"), text(json, "state"),
                    integerField(json, QStringLiteral("created_at")).value_or(0),
                    integerField(json, QStringLiteral("version")).value_or(0));
}

ruv_web3::OrderedJson Keystore::toJson() const
{
    auto json = ruv_web3::OrderedJson::object();
    json.insert(QStringLiteral("crypto"), m_crypto.toJson())
        .insert(QStringLiteral("pubHash"), m_pubHash)
        .insert(QStringLiteral("address"), m_address)
        .insert(QStringLiteral("ruvId"), blockJson(m_ruvId))
        .insert(QStringLiteral("ethereum"), blockJson(m_ethereum))
        .insert(QStringLiteral("bitcoin"), blockJson(m_bitcoin))
        .insert(QStringLiteral("id"), m_id)
        .insert(QStringLiteral("name"), m_name)
        .insert(QStringLiteral("role"), m_role)
        .insert(QStringLiteral("state"), m_state)
        .insert(QStringLiteral("created_at"), m_createdAt)
        .insert(QStringLiteral("version"), m_version);
    return json;
}

QString Keystore::getRuvId() const
{
    // A missing block gives the bare prefix, not an empty string.
    return m_ruvId ? m_ruvId->getRuvId() : QStringLiteral("0x");
}

QString Keystore::getEthereum() const
{
    return m_ethereum ? m_ethereum->getAddress() : QStringLiteral("0x");
}

QString Keystore::getBitcoin(bool mainnet) const
{
    // Base58 addresses carry no "0x", so absence is an empty string here, unlike in the two
    // getters above.
    if (!m_bitcoin)
        return QString();
    return mainnet ? m_bitcoin->getMainNet() : m_bitcoin->getTestNet();
}

} // namespace ruv_keystore
