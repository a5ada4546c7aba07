#pragma once

#include <cstdint>

// The two scrypt routines (RFC 7914) behind key derivation. Both take the same
// arguments and answer 0 on success and a non-zero value when the parameters are
// refused or the working memory cannot be had; they never throw.
namespace ruv_keystore {

// The native routine: libscrypt's crypto_scrypt (Debian exports it as
// libscrypt_scrypt). N must be a power of two above 1 and r·p below 2^30.
std::int8_t crypto_scrypt(const std::uint8_t* passwd, std::uint64_t passwdlen, const std::uint8_t* salt,
                          std::uint64_t saltlen, std::uint64_t N, std::uint32_t r, std::uint32_t p,
                          std::uint8_t* buf, std::uint64_t buflen);

// The software routine: OpenSSL's EVP_PBE_scrypt, given a memory limit that fits
// exactly the parameters asked for (its default of 32 MiB refuses N = 2^18, r = 8).
std::int8_t softwareScrypt(const std::uint8_t* passwd, std::uint64_t passwdlen, const std::uint8_t* salt,
                           std::uint64_t saltlen, std::uint64_t N, std::uint32_t r, std::uint32_t p,
                           std::uint8_t* buf, std::uint64_t buflen);

} // namespace ruv_keystore
