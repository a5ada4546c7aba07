/*
 * Fills byte arrays from OpenSSL's generator and redraws only the first byte while it is zero, so
 * the length never changes.
 */
#include "ruv_keystore_loader/src/utils/random_generator.h"

#include <stdexcept>

#include <openssl/rand.h>

namespace ruv_keystore {

QByteArray RandomGenerator::generate(int bits)
{
    // Integer division: 128 gives 16 bytes, while 7 gives an empty array and no exception.
    return _generate(bits / 8);
}

QByteArray RandomGenerator::_generate(int count)
{
    if (count <= 0)
        return {};
    QByteArray out(count, '\0');
    auto* data = reinterpret_cast<unsigned char*>(out.data());
    if (RAND_bytes(data, count) != 1)
        throw std::runtime_error("The secure random source failed");
    // Redraw the first byte until it is not 0: uniform over 1..255.
    while (data[0] == 0) {
        if (RAND_bytes(data, 1) != 1)
            throw std::runtime_error("The secure random source failed");
    }
    return out;
}

} // namespace ruv_keystore
