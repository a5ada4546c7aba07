#pragma once

#include <QByteArray>

// The two 256-bit hashes of the chain library. They differ only in padding:
// SHA3-256 (FIPS 202) for Ruvelant transactions, account key hashes and keystore
// MACs; Keccak-256 (Keccak's own padding) for Ethereum.
struct Tandrel_Hash {
    static QByteArray sha3_256(const QByteArray& data);
    static QByteArray keccak_256(const QByteArray& data);
};
