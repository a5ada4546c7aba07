import "../../widget"

PlaceholderScreen {
    screenType: "Settings"
    titleKey: "settings_title"
    icon: "settings"
}
