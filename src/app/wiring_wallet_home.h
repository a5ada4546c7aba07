#pragma once

#include "screen/wallet/wallet_home_services.h"

// The wallet home screens' services on this engine's configuration; the
// databases stay empty before the configuration has opened them.
WalletHomeServices walletHomeServices();
