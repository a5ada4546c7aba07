/*
 * Fills a new buffer with OpenSSL random bytes and throws rather than return one that was not
 * filled.
 */
#include "ruv_keystore_loader/src/keystore/fresh_random.h"

#include <openssl/rand.h>

#include "ruv_keystore_loader/src/keystore/keystore_error.h"

namespace ruv_keystore {

QByteArray freshRandom(int bits)
{
    // Only whole bytes count: 64 gives 8, and 7 gives none.
    QByteArray bytes(bits / 8, '\0');
    if (!bytes.isEmpty() &&
        RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) != 1)
        throw KeystoreException("no secure random source.");
    return bytes;
}

} // namespace ruv_keystore
