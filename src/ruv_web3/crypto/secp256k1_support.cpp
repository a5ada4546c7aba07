/*
 * Supplies the one libsecp256k1 context and the random bytes that blind it. Since serialising a
 * key also asks for the context, even work on public keys draws from the random source on first
 * use, and can throw if that source fails.
 */
#include "ruv_web3/crypto/secp256k1_support.h"

#include <array>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "ruv_web3/crypto/ec_signature.h"

namespace ruv_web3::crypto_detail {

const secp256k1_context* secp256k1Context()
{
    // A function-local static is initialised once even when threads race; if the lambda throws,
    // the next call tries again.
    static secp256k1_context* const context = [] {
        secp256k1_context* created = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
        if (created == nullptr)
            throw SignatureException("Could not create the secp256k1 context");
        std::array<unsigned char, 32> seed{};
        secureRandomBytes(seed.data(), seed.size());
        // Blinding protects the signing against side channels; a context that is
        // not blinded still computes correct results.
        const int blinded = secp256k1_context_randomize(created, seed.data());
        (void)blinded;
        // A plain memset before the array goes out of scope could be optimised away, leaving the
        // seed on the stack.
        OPENSSL_cleanse(seed.data(), seed.size());
        return created;
    }();
    return context;
}

void secureRandomBytes(unsigned char* out, std::size_t count)
{
    // RAND_bytes reports success only as 1, so both 0 and -1 become exceptions.
    if (count > 0 && RAND_bytes(out, static_cast<int>(count)) != 1)
        throw SignatureException("The secure random source failed");
}

QByteArray serializeUncompressed(const secp256k1_pubkey& key)
{
    QByteArray out(65, '\0');
    // In and out parameter: the room available on entry, the bytes written on return.
    size_t size = 65;
    secp256k1_ec_pubkey_serialize(secp256k1Context(), reinterpret_cast<unsigned char*>(out.data()), &size,
                                  &key, SECP256K1_EC_UNCOMPRESSED);
    return out;
}

} // namespace ruv_web3::crypto_detail
