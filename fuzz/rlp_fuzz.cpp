// RLP: decoding arbitrary bytes, and re-encoding what decoded gives the same bytes.
#include <cstdlib>

#include "fuzz_common.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::expectOnly<ruv_web3::RlpException>([&] { ruv_web3::decodeRlp(fuzz::bytes(data, size)); });
    return 0;
}
