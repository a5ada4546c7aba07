import "../../widget"

PlaceholderScreen {
    screenType: "Join"
    titleKey: "join_title"
    icon: "vpn_key"
}
