#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "ruv_web3/core/ordered_json.h"

namespace ruv_keystore {

// The Ethereum address block of a keystore.
class Ethereum {
public:
    Ethereum() = default;
    explicit Ethereum(QString address) : m_address(std::move(address)) {}

    // The address of a 32-byte private key: the last 20 bytes of Keccak-256 over
    // the public point's X and Y, as 40 lowercase hex digits without "0x".
    static Ethereum fromPrivateKey(const QByteArray& privateKey);
    // "address" is kept exactly as read, with or without "0x"; missing reads as "".
    static Ethereum fromJson(const QJsonObject& json);
    ruv_web3::OrderedJson toJson() const;

    const QString& address() const { return m_address; }
    // "0x" followed by the address without its own "0x", if it had one.
    QString getAddress() const;

    bool operator==(const Ethereum&) const = default;

private:
    QString m_address;
};

} // namespace ruv_keystore
