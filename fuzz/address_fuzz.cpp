// Bitcoin addresses: Base58Check, Bech32/Bech32m and the address typing that the
// send sheet and the keystores use.
#include "fuzz_common.h"
#include "ruv_keystore_loader/src/utils/base58.h"
#include "utils/bitcoin/address_type_util.h"
#include "utils/bitcoin/bech32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString address = fuzz::text(data, size);
    // Base58 texts of addresses are short; longer ones are refused by their readers.
    if (address.size() <= 128)
        fuzz::expectOnly<ruv_keystore::Base58Exception>(
            [&] { ruv_keystore::Base58Check::base58ToBytes(address); });
    btc::Bech32::decode(address);
    btc::SegwitAddress::decode(address);
    btc::AddressTypeUtil::findAddressType(address);
    return 0;
}
