// libcrypto, loaded the first time the wallet hashes, encrypts or draws random
// bytes.
//
// Nothing on the way to the first screen needs it, yet a program linked against
// libcrypto has the loader map the library and apply its twenty thousand
// relocations before main runs: about 1.4 MiB that stays resident, and time before
// the first frame. The few libcrypto functions the wallet calls are defined here
// instead. Each looks its counterpart up once, on its first call, and the first of
// them loads the library.
//
// The definitions are hidden: they serve the calls of this program (or of the
// application library) only, and never stand in for libcrypto towards anyone else
// in the process, such as Qt's TLS backend, which links the library itself. A
// function added to the wallet's calls and not to this list fails the link of the
// program, which no longer names libcrypto.
#include <dlfcn.h>

#include <QtGlobal>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#define PEXLO_STRINGIFY_(x) #x
#define PEXLO_STRINGIFY(x) PEXLO_STRINGIFY_(x)

namespace {
// The library of the major version the wallet was built against ("libcrypto.so.3").
constexpr const char* kLibrary = "libcrypto.so." PEXLO_STRINGIFY(OPENSSL_SHLIB_VERSION);

void* library()
{
    static void* const handle = [] {
        void* loaded = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!loaded)
            qFatal("%s could not be loaded: %s", kLibrary, dlerror());
        return loaded;
    }();
    return handle;
}

template <typename Function> Function resolve(const char* name)
{
    void* symbol = dlsym(library(), name);
    if (!symbol)
        qFatal("%s has no %s", kLibrary, name);
    return reinterpret_cast<Function>(symbol);
}
} // namespace

// One forwarder: the parameter list as declared by OpenSSL, and the names passed on.
#define PEXLO_LIBCRYPTO(result, name, parameters, arguments)                                                 \
    extern "C" __attribute__((visibility("hidden"))) result name parameters                                  \
    {                                                                                                        \
        static const auto real = resolve<decltype(&name)>(#name);                                            \
        return real arguments;                                                                               \
    }

PEXLO_LIBCRYPTO(int, CRYPTO_memcmp, (const void* a, const void* b, size_t length), (a, b, length))
PEXLO_LIBCRYPTO(void, OPENSSL_cleanse, (void* bytes, size_t length), (bytes, length))
PEXLO_LIBCRYPTO(int, RAND_bytes, (unsigned char* bytes, int count), (bytes, count))
PEXLO_LIBCRYPTO(unsigned char*, SHA256, (const unsigned char* data, size_t length, unsigned char* digest),
                (data, length, digest))
PEXLO_LIBCRYPTO(int, EVP_Digest,
                (const void* data, size_t length, unsigned char* digest, unsigned int* size,
                 const EVP_MD* type, ENGINE* engine),
                (data, length, digest, size, type, engine))
PEXLO_LIBCRYPTO(const EVP_MD*, EVP_sha256, (void), ())
PEXLO_LIBCRYPTO(const EVP_MD*, EVP_ripemd160, (void), ())
PEXLO_LIBCRYPTO(int, EVP_PBE_scrypt,
                (const char* password, size_t passwordLength, const unsigned char* salt, size_t saltLength,
                 uint64_t n, uint64_t r, uint64_t p, uint64_t maxMemory, unsigned char* key,
                 size_t keyLength),
                (password, passwordLength, salt, saltLength, n, r, p, maxMemory, key, keyLength))
PEXLO_LIBCRYPTO(const EVP_CIPHER*, EVP_aes_128_cbc, (void), ())
PEXLO_LIBCRYPTO(const EVP_CIPHER*, EVP_aes_192_cbc, (void), ())
PEXLO_LIBCRYPTO(const EVP_CIPHER*, EVP_aes_256_cbc, (void), ())
PEXLO_LIBCRYPTO(const EVP_CIPHER*, EVP_aes_128_ctr, (void), ())
PEXLO_LIBCRYPTO(EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new, (void), ())
PEXLO_LIBCRYPTO(void, EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX * context), (context))
PEXLO_LIBCRYPTO(int, EVP_CipherInit_ex,
                (EVP_CIPHER_CTX * context, const EVP_CIPHER* cipher, ENGINE* engine, const unsigned char* key,
                 const unsigned char* iv, int encrypt),
                (context, cipher, engine, key, iv, encrypt))
PEXLO_LIBCRYPTO(int, EVP_CipherUpdate,
                (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength, const unsigned char* in,
                 int inLength),
                (context, out, outLength, in, inLength))
PEXLO_LIBCRYPTO(int, EVP_CipherFinal_ex, (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength),
                (context, out, outLength))
PEXLO_LIBCRYPTO(int, EVP_EncryptInit_ex,
                (EVP_CIPHER_CTX * context, const EVP_CIPHER* cipher, ENGINE* engine, const unsigned char* key,
                 const unsigned char* iv),
                (context, cipher, engine, key, iv))
PEXLO_LIBCRYPTO(int, EVP_EncryptUpdate,
                (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength, const unsigned char* in,
                 int inLength),
                (context, out, outLength, in, inLength))
PEXLO_LIBCRYPTO(int, EVP_EncryptFinal_ex, (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength),
                (context, out, outLength))
