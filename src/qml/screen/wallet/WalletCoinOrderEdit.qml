import "../../widget"

PlaceholderScreen {
    screenType: "WalletCoinOrderEdit"
    titleKey: "coin_list_edit_title"
    icon: "reorder"
    applyingLandscapeWidth: 664
}
