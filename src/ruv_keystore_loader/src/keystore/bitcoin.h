#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "ruv_web3/core/ordered_json.h"

namespace ruv_keystore {

// The Bitcoin address block of a keystore: the pay-to-public-key-hash addresses of
// one key hash on main net and test net. Only the main-net address is stored.
class Bitcoin {
public:
    Bitcoin() = default;
    Bitcoin(QString mainnet, QString testnet) : m_mainnet(std::move(mainnet)), m_testnet(std::move(testnet))
    {
    }

    // The block of a 32-byte private key, from its compressed public key.
    static Bitcoin fromPrivateKey(const QByteArray& privateKey);
    // Base58Check of version byte (0x00 main net, 0x6F test net) and
    // RIPEMD-160(SHA-256(publicKey)), for any encoded public key.
    static QString makeAddress(const QByteArray& publicKey, bool mainnet);
    // Reads "address" and recomputes both addresses from its key hash, whatever
    // its version byte; missing, null or "" gives two empty addresses. Throws
    // "Invalid character for Base58Check" or "invalid bitcoin address." (fewer
    // than 5 bytes).
    static Bitcoin fromJson(const QJsonObject& json);
    // "address": the main-net address.
    ruv_web3::OrderedJson toJson() const;

    const QString& getMainNet() const { return m_mainnet; }
    const QString& getTestNet() const { return m_testnet; }

    bool operator==(const Bitcoin&) const = default;

private:
    QString m_mainnet;
    QString m_testnet;
};

} // namespace ruv_keystore
