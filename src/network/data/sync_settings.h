#pragma once

#include <QString>

// Settings of the refresh jobs, read at each use.
namespace sync_settings {

// Scheme and host of the market-data (CoinGecko) API, from the loaded endpoint list.
QString marketDataBaseUrl();

// The platform token's ERC-20 contract on Ethereum and its receipt contract,
// "0x" and 40 hex digits: the preferences "platform_token_contract" and
// "platform_token_receipt_contract", with the production values as defaults.
QString platformTokenContract();
QString platformTokenReceiptContract();

} // namespace sync_settings
