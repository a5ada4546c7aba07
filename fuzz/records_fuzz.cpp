// The JSON records the wallet reads from its services: explorer, account API,
// Bitcoin provider, service list and start-up report, node materials. The first
// byte picks the reader, the rest is the reply body.
#include <QJsonObject>

#include "data/coin_service_info.h"
#include "fuzz_common.h"
#include "network/bitcoin/btc_models.h"
#include "network/bitcoin/fees_recommended.h"
#include "network/data/ercscan_response.h"
#include "network/data/ethscan_response.h"
#include "network/ruvscan_v2/ruvscan_exception.h"
#include "network/ruvscan_v2/ruvscan_response.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/core/response/data_object/bgw_materials.h"
#include "ruv_web3/utils/errors.h"

namespace {

template <typename Record> void readObject(const QJsonDocument& document)
{
    Record::fromJson(document.object());
}

// An explorer page as the explorer client reads it: with where the reply wrote fractions.
template <typename Page> void readExplorerPage(const QByteArray& body)
{
    const ruv_web3::json_read::ParsedObject parsed = ruv_web3::json_read::parseObjectKeepingKinds(body);
    Page::fromJson(parsed.object, nullptr, nullptr, parsed.fractions);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = fuzz::bytes(data + 1, size - 1);
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return 0;
    // Every record reader refuses a bad reply with its module's own errors, never
    // with anything else (a number library's error, an out-of-range access...).
    fuzz::expectOnly<ruv_web3::FormatException, ruv_web3::TypeError, RuvScanException>([&] {
        switch (data[0] % 8) {
        case 0:
            readExplorerPage<MainTxsResponse>(body);
            break;
        case 1:
            readExplorerPage<Qtk2xTxsResponse>(body);
            break;
        case 2:
            readObject<ethscan_response::Result>(document);
            break;
        case 3:
            readObject<ercscan_response::Result>(document);
            break;
        case 4:
            readObject<btc::AddressTransaction>(document);
            break;
        case 5:
            readObject<CoinServiceInfo>(document);
            break;
        case 6:
            readObject<btc::FeesRecommended>(document);
            break;
        default:
            readObject<ruv_web3::Materials>(document);
            break;
        }
    });
    return 0;
}
