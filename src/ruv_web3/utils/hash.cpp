/*
 * Hashes bytes through Qt; SHA3-256 and Keccak-256 pad differently, so their digests are not
 * interchangeable.
 */
#include "ruv_web3/utils/hash.h"

#include <QCryptographicHash>

QByteArray Tandrel_Hash::sha3_256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::RealSha3_256);
}

QByteArray Tandrel_Hash::keccak_256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Keccak_256);
}
