import "../../widget"

PlaceholderScreen {
    screenType: "WalletMain"
    titleKey: "wallet_main_title"
    icon: "account_balance_wallet"
}
