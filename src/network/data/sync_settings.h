#pragma once

#include <QString>

// Settings of the refresh jobs, read from the preferences at each use, with the
// production values as defaults.
namespace sync_settings {

// Scheme and host of the market-data (CoinGecko) API: "market_data_url".
QString marketDataBaseUrl();

// The platform token's ERC-20 contract on Ethereum and its receipt contract,
// "0x" and 40 hex digits: "platform_token_contract",
// "platform_token_receipt_contract".
QString platformTokenContract();
QString platformTokenReceiptContract();

} // namespace sync_settings
