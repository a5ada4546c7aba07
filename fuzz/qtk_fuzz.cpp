// QTK payloads: parsing arbitrary bytes; what parses re-encodes to a payload that
// parses to the same method.
#include <cstdlib>

#include "fuzz_common.h"
#include "ruv_web3/qtk/qtk_struct.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ruv_web3;
    fuzz::expectOnly<QtkException, RlpException, FormatException>([&] {
        const auto parsed = QtkStruct::fromRawData(fuzz::bytes(data, size));
        const auto again = QtkStruct::fromRawData(parsed->encodeParameters());
        if (again->toJson() != parsed->toJson())
            std::abort();
    });
    return 0;
}
