import "../../widget"

PlaceholderScreen {
    screenType: "Intro"
    titleKey: "intro_title"
    icon: "account_balance_wallet"
}
