import "../../../widget"

PlaceholderScreen {
    // How long one measurement runs, in milliseconds.
    property int measuringPeriod: 10000

    screenType: "TouchSpeedTest"
    titleKey: "touch_speed_test_title"
    icon: "touch_app"
}
