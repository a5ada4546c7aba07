// Bitcoin addresses: Base58Check, Bech32/Bech32m and the address typing that the
// send sheet and the keystores use.
#include "fuzz_common.h"
#include "ruv_web3/bitcoin/address_type_util.h"
#include "ruv_web3/bitcoin/base58.h"
#include "ruv_web3/bitcoin/bech32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString address = fuzz::text(data, size);
    // Base58 texts of addresses are short; longer ones are refused by their readers.
    if (address.size() <= 128)
        fuzz::expectOnly<btc::Base58Exception>([&] { btc::Base58Check::base58ToBytes(address); });
    btc::Bech32::decode(address);
    btc::SegwitAddress::decode(address);
    btc::AddressTypeUtil::findAddressType(address);
    return 0;
}
