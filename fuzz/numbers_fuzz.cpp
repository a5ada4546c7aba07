// Integer and amount texts from outside: the exact readers and the typed-amount
// converter.
#include <cstdlib>

#include "data/number_ext.h"
#include "fuzz_common.h"
#include "network/data/balance_rules.h"
#include "network/data/history_rows.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using ruv_web3::FormatException;
    const QString text = fuzz::text(data, size);
    fuzz::expectOnly<FormatException>([&] {
        const ruv_web3::BigInt value = ruv_web3::parseDecimalBigInt(text);
        // What reads as decimal writes back as the same digits without leading zeros.
        QString digits = text;
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        if (QString::fromStdString(value.str()) != digits)
            std::abort();
    });
    fuzz::expectOnly<FormatException>([&] { ruv_web3::parseHexBigInt(text); });
    fuzz::expectOnly<FormatException>([&] { history_rows::parseIntegerText(text); });
    fuzz::expectOnly<FormatException>([&] { balance_rules::parseDecimalAmount(text); });
    fuzz::expectOnly<FormatException>([&] { ValueConverter::decimalStringToBigInt(text, 18); });
    return 0;
}
