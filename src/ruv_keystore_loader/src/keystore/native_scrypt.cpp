/*
 * Runs scrypt through libscrypt or OpenSSL behind one shared signature, so a caller can choose
 * between them with a function pointer. Each routine first checks that the lengths fit size_t,
 * then reduces its library's result to 0 or -1.
 */
#include "ruv_keystore_loader/src/keystore/native_scrypt.h"

#include <cstddef>
#include <limits>

#include <libscrypt.h>
#include <openssl/evp.h>

namespace ruv_keystore {
namespace {

constexpr std::uint64_t kSizeMax = std::numeric_limits<std::size_t>::max();

// Where size_t has 32 bits, the casts below would silently cut a longer length; with 64 bits this
// always holds.
bool fitsSize(std::uint64_t value)
{
    return value <= kSizeMax;
}

// Working memory of one scrypt run as OpenSSL counts it: the p blocks of 128·r
// bytes and the table V of (N + 2) blocks. Zero when it does not fit 64 bits.
std::uint64_t scryptMemory(std::uint64_t N, std::uint64_t r, std::uint64_t p)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    if (r == 0 || p == 0 || N > kMax - 2)
        return 0;
    const std::uint64_t block = 128 * r; // r < 2^32, no overflow
    // Dividing first shows whether the products below would overflow. For N = 262144, r = 8, p =
    // 1, block is 1024, b is 1024 and v is 268437504, together 268438528 bytes.
    if (p > kMax / block || (N + 2) > kMax / block)
        return 0;
    const std::uint64_t b = block * p;
    const std::uint64_t v = block * (N + 2);
    if (b > kMax - v)
        return 0;
    return b + v;
}

} // namespace

std::int8_t crypto_scrypt(const std::uint8_t* passwd, std::uint64_t passwdlen, const std::uint8_t* salt,
                          std::uint64_t saltlen, std::uint64_t N, std::uint32_t r, std::uint32_t p,
                          std::uint8_t* buf, std::uint64_t buflen)
{
    if (!fitsSize(passwdlen) || !fitsSize(saltlen) || !fitsSize(buflen))
        return -1;
    const int result =
        libscrypt_scrypt(passwd, static_cast<std::size_t>(passwdlen), salt, static_cast<std::size_t>(saltlen),
                         N, r, p, buf, static_cast<std::size_t>(buflen));
    return result == 0 ? 0 : -1;
}

std::int8_t softwareScrypt(const std::uint8_t* passwd, std::uint64_t passwdlen, const std::uint8_t* salt,
                           std::uint64_t saltlen, std::uint64_t N, std::uint32_t r, std::uint32_t p,
                           std::uint8_t* buf, std::uint64_t buflen)
{
    if (!fitsSize(passwdlen) || !fitsSize(saltlen) || !fitsSize(buflen))
        return -1;
    const std::uint64_t memory = scryptMemory(N, r, p);
    // Zero must stop here, because OpenSSL reads a limit of 0 as a request for its default.
    if (memory == 0)
        return -1;
    const int ok = EVP_PBE_scrypt(reinterpret_cast<const char*>(passwd), static_cast<std::size_t>(passwdlen),
                                  salt, static_cast<std::size_t>(saltlen), N, r, p, memory, buf,
                                  static_cast<std::size_t>(buflen));
    // OpenSSL reports success as 1, libscrypt as 0.
    return ok == 1 ? 0 : -1;
}

} // namespace ruv_keystore
