/*
 * Takes the market-data address from the endpoint list and two contract addresses from QSettings,
 * caching nothing here.
 */
#include "network/data/sync_settings.h"

#include <QSettings>

#include "network/api_list.h"

namespace sync_settings {

namespace {

// The fallback applies only while the key is missing; a stored empty text is returned as empty.
QString setting(const char* key, const char* fallback)
{
    return QSettings().value(QLatin1String(key), QString::fromLatin1(fallback)).toString();
}

} // namespace

QString marketDataBaseUrl()
{
    return marketDataApi().marketDataApi;
}

QString platformTokenContract()
{
    return setting("platform_token_contract", "0x5c7e2b1a9d3f40e8b6a1c2d3e4f5a6b7c8d9e0f1");
}

QString platformTokenReceiptContract()
{
    return setting("platform_token_receipt_contract", "0x8a4d6f2e1b3c5a7d9e0f1a2b3c4d5e6f7a8b9c0d");
}

} // namespace sync_settings
