import QtQuick
import Pexlo 1.0
import "../../widget"

PlaceholderScreen {
    screenType: "WalletMain"
    titleKey: "wallet_main_title"
    icon: "account_balance_wallet"

    // The settings button of the wallet header (until the wallet list has its own).
    IconLabelWidget {
        objectName: "walletSettingsButton"
        anchors.right: parent.right
        anchors.top: parent.top
        width: 56
        height: 56
        z: 1
        value: "settings"
        image: IconContent {
            icon: "settings"
            side: 24
            color: AppTheme.textTheme.headline6.color
        }
        tapAction: (value) => Navigator.push("/settings")
    }
}
