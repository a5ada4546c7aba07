#pragma once

// Internal to the crypto folder: include from .cpp files only, so that
// libsecp256k1's types stay out of the library's public headers.

#include <cstddef>

#include <QByteArray>

#include <secp256k1.h>
#include <secp256k1_recovery.h>

namespace ruv_web3::crypto_detail {

// The shared libsecp256k1 context, created and blinded with secure random bytes
// on first use. Only used through const operations, which may run on any thread.
const secp256k1_context* secp256k1Context();

// Fills out with bytes from the secure random source; throws when it fails.
void secureRandomBytes(unsigned char* out, std::size_t count);

// 65-byte uncompressed serialisation of a parsed key.
QByteArray serializeUncompressed(const secp256k1_pubkey& key);

} // namespace ruv_web3::crypto_detail
