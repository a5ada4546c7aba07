#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

#include "ruv_keystore_loader/src/keystore/bitcoin.h"
#include "ruv_keystore_loader/src/keystore/crypto.h"
#include "ruv_keystore_loader/src/keystore/ethereum.h"
#include "ruv_keystore_loader/src/keystore/ruv_id.h"
#include "ruv_web3/core/ordered_json.h"

namespace ruv_keystore {

// One wallet account: the encrypted private key and the account's addresses.
// A record is a value; whoever changes one (say, renews its crypto block) writes
// its JSON back.
class Keystore {
public:
    Keystore(Crypto crypto, QString pubHash, QString address, std::optional<RuvId> ruvId,
             std::optional<Ethereum> ethereum, std::optional<Bitcoin> bitcoin, QString id, QString name,
             QString role, QString state, qint64 createdAt, qint64 version);

    // Missing or null keys take their defaults (a fresh crypto block, "" texts, 0
    // numbers, no blocks). A key holding a value of the wrong kind throws, and the
    // crypto block's errors pass through. Unknown keys are dropped.
    static Keystore fromJson(const QJsonObject& json);
    // All twelve keys in the record's order: "crypto", "pubHash", "address",
    // "ruvId", "ethereum", "bitcoin", "id", "name", "role", "state",
    // "created_at", "version". A missing block is written as {}.
    ruv_web3::OrderedJson toJson() const;

    const Crypto& crypto() const { return m_crypto; }
    Crypto& crypto() { return m_crypto; }
    const QString& pubHash() const { return m_pubHash; }
    const QString& address() const { return m_address; }
    const std::optional<RuvId>& ruvId() const { return m_ruvId; }
    const std::optional<Ethereum>& ethereum() const { return m_ethereum; }
    const std::optional<Bitcoin>& bitcoin() const { return m_bitcoin; }
    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& role() const { return m_role; }
    const QString& state() const { return m_state; }
    qint64 createdAt() const { return m_createdAt; }
    qint64 version() const { return m_version; }

    // The RuvID text, or "0x" without a RuvID block.
    QString getRuvId() const;
    // The Ethereum address with "0x", or "0x" without an Ethereum block.
    QString getEthereum() const;
    // The main-net or test-net address, or "" without a Bitcoin block.
    QString getBitcoin(bool mainnet) const;

    bool operator==(const Keystore&) const = default;

private:
    Crypto m_crypto;
    QString m_pubHash;
    QString m_address;
    std::optional<RuvId> m_ruvId;
    std::optional<Ethereum> m_ethereum;
    std::optional<Bitcoin> m_bitcoin;
    QString m_id;
    QString m_name;
    QString m_role;
    QString m_state;
    qint64 m_createdAt;
    qint64 m_version;
};

} // namespace ruv_keystore
