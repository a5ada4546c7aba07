/*
 * Builds the wallet detail's services through a factory installed per thread.
 */
#include "screen/wallet_detail/wallet_detail_services.h"

namespace {
thread_local WalletDetailServicesFactory t_factory;
} // namespace

void setWalletDetailServicesFactory(WalletDetailServicesFactory factory)
{
    t_factory = std::move(factory);
}

WalletDetailServices makeWalletDetailServices()
{
    // With no factory set, pointers are null and functions empty.
    return t_factory ? t_factory() : WalletDetailServices{};
}
