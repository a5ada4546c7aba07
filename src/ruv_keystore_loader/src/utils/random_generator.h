#pragma once

#include <QByteArray>

namespace ruv_keystore {

// The wallet's secure random source (the operating system's, through OpenSSL) for
// IVs, salts and device-unlock keys.
struct RandomGenerator {
    // bits / 8 random bytes (remainder dropped); the first byte is never 0.
    static QByteArray generate(int bits);
    // count random bytes: the first uniform in 1..255, the others in 0..255.
    // Throws std::runtime_error when the random source fails.
    static QByteArray _generate(int count);
};

} // namespace ruv_keystore
