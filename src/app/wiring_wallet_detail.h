#pragma once

#include "screen/wallet_detail/wallet_detail_services.h"

// The wallet detail's services on this engine's configuration; throws
// std::logic_error before the configuration is open.
WalletDetailServices walletDetailServices();
