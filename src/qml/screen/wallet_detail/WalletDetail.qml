import QtQuick
import Pexlo 1.0
import "../../widget"

// The portrait page of one keystore's coin: a header (back, coin name, time of the
// last price update) above the detail. Route "/wallet_detail" with the arguments
// pubHash and currencyId.
StatusBarSupportWidget {
    id: page

    property string pubHash
    property string currencyId

    objectName: "walletDetailPage"
    decorationColor: AppTheme.backgroundColor
    safeArea: true

    LifecycleState {
        screenType: "WalletDetail"
        viewWidth: page.width
        viewHeight: page.height
    }

    // After the detail has its services.
    // Qt 6.4 describes Qt.callLater to the lint as a property, not a method.
    Component.onCompleted: Qt.callLater(() => detail.model.startDeliverWatch()) // qmllint disable type

    Rectangle {
        id: header
        width: parent.width
        height: 64
        color: AppTheme.dark ? AppColors.themeColorDark(900) : AppColors.whiteColor

        Item {
            id: back
            objectName: "walletDetailBack"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 56
            height: 56

            Text {
                anchors.centerIn: parent
                text: "arrow_back"
                textFormat: Text.PlainText
                font.family: "Material Icons"
                // Icon names are ligatures: the style must not upper-case them.
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                color: AppTheme.textTheme.headline6.color
            }
            InkWell {
                anchors.fill: parent
                borderRadius: 28
                onTapped: Navigator.pop()
            }
        }

        Column {
            anchors.left: back.right
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            AppText {
                objectName: "walletDetailCoinName"
                width: parent.width
                textStyle: AppTheme.textTheme.headline6
                color: AppTheme.textTheme.headline1.color
                text: detail.model.coinName
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppText {
                objectName: "walletDetailUpdateTime"
                width: parent.width
                visible: text !== ""
                textStyle: AppTheme.textTheme.caption
                font.pixelSize: 9
                text: detail.model.updateTime
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppTheme.dividerColor
        }
    }

    WalletDetailView {
        id: detail
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        pubHash: page.pubHash
        currencyId: page.currencyId
    }
}
