// Keystore files and records as an import reads them (no key derivation).
#include "fuzz_common.h"
#include "ruv_keystore_loader/src/keystore/keystore_error.h"
#include "ruv_keystore_loader/src/keystore/keystores.h"
#include "ruv_web3/utils/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::expectOnly<ruv_keystore::KeystoreException, ruv_web3::FormatException>([&] {
        const auto keystores = ruv_keystore::Keystores::fromJsonString(fuzz::text(data, size));
        keystores.toJsonText();
    });
    return 0;
}
