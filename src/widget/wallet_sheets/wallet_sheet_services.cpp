#include "widget/wallet_sheets/wallet_sheet_services.h"

namespace {
WalletSheetServicesFactory& factory()
{
    thread_local WalletSheetServicesFactory f;
    return f;
}
} // namespace

void setWalletSheetServicesFactory(WalletSheetServicesFactory f)
{
    factory() = std::move(f);
}

WalletSheetServices walletSheetServices()
{
    return factory() ? factory()() : WalletSheetServices{};
}
