/*
 * Keeps a replaceable factory for the wallet home services and calls it for each request; without
 * one, the caller gets a default struct with null databases and overlay.
 */
#include "screen/wallet/wallet_home_services.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include "screen/wallet/wallet_coin_list_model.h"
#include "screen/wallet/wallet_coin_order_edit_state.h"
#include "screen/wallet/wallet_list_view_state.h"
#include "screen/wallet/wallet_main_state.h"
#include "screen/wallet/wallet_non_selected_view_state.h"

namespace {

// One factory per thread: a factory set on one thread is not seen on another.
WalletHomeServicesFactory& factory()
{
    thread_local WalletHomeServicesFactory t_factory;
    return t_factory;
}

} // namespace

void setWalletHomeServicesFactory(WalletHomeServicesFactory value)
{
    factory() = std::move(value);
}

WalletHomeServices makeWalletHomeServices()
{
    const WalletHomeServicesFactory& make = factory();
    return make ? make() : WalletHomeServices{};
}
