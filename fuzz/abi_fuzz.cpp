// The ERC-20 ABI decoder on return data of every output shape the wallet reads.
#include "fuzz_common.h"
#include "ruv_web3/eth/erc_function_coder.h"
#include "ruv_web3/eth/erc_types.h"
#include "ruv_web3/utils/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ruv_web3;
    using namespace ruv_web3::eth;
    if (size == 0)
        return 0;
    const QByteArray input = fuzz::bytes(data + 1, size - 1);
    // The first byte picks the outputs: a number, a text, or both.
    const ErcValue number = Uint::valueOf(0);
    const ErcValue text = std::make_shared<Utf8String>();
    const ErcValue bytes = std::make_shared<DynamicBytes>();
    std::vector<ErcValue> outputs;
    switch (data[0] % 4) {
    case 0:
        outputs = {number};
        break;
    case 1:
        outputs = {text};
        break;
    case 2:
        outputs = {bytes, number};
        break;
    default:
        outputs = {number, text, number};
        break;
    }
    const ErcFunction function(QStringLiteral("f"), {}, outputs);
    fuzz::expectOnly<AbiException, FormatException>([&] { ErcFunctionCoder::decode(function, input); });
    return 0;
}
