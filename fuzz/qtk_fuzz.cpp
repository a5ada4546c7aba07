// QTK payloads: parsing arbitrary bytes, and re-encoding and parsing again what
// parsed, end only in the documented errors. (Re-encoding does not always give the
// same method back: a payload's other accepted forms, such as a batch record as a
// nested list, are written in the one canonical form.)

#include "fuzz_common.h"
#include "ruv_web3/qtk/qtk_struct.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ruv_web3;
    fuzz::expectOnly<QtkException, RlpException, FormatException>([&] {
        const auto parsed = QtkStruct::fromRawData(fuzz::bytes(data, size));
        QtkStruct::fromRawData(parsed->encodeParameters());
    });
    return 0;
}
