pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "../../widget"

// The WALLET tab's content: the header with its actions, the chain filter bar
// and one expandable row per coin. The rows come from the main screen; this
// list keeps the expanded row, the notice count and the QR button.
Item {
    id: list
    objectName: "walletListView"

    property WalletMainState mainState
    property real bottomInset: 0
    property alias listState: listState

    WalletListViewState {
        id: listState
        onFilterChanged: (symbol) => list.mainState.changeFilter(symbol)
        onRefreshRequested: list.mainState.refresh()
    }

    Binding {
        target: list.mainState ? list.mainState.coinList : null
        property: "expandedIndex"
        value: listState.selectedIndex
    }

    Connections {
        target: lifecycleHook
        function onResumed() { listState.resume() }
    }
    LifecycleState {
        id: lifecycleHook
        screenType: "WalletListView"
        viewWidth: list.width
        viewHeight: list.height
    }

    component HeaderButton: Item {
        id: button
        property string icon
        signal tapped()
        width: 44
        height: 44
        Text {
            anchors.centerIn: parent
            text: button.icon
            textFormat: Text.PlainText
            font.family: "Material Icons"
            // Icon names are ligatures: the style must not upper-case them.
            font.capitalization: Font.MixedCase
            font.pixelSize: 24
            color: AppTheme.textTheme.headline6.color
        }
        InkWell {
            anchors.fill: parent
            borderRadius: 22
            onTapped: button.tapped()
        }
    }

    ListView {
        id: coins
        objectName: "walletCoinList"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        clip: true
        topMargin: 60 + staleNote.height
        bottomMargin: 12 + list.bottomInset
        spacing: 8
        boundsBehavior: Flickable.DragAndOvershootBounds
        model: list.mainState ? list.mainState.coinList : null

        delegate: WalletListItemView {
            width: coins.width
            onCoinTapped: (row) => listState.toggleRow(row)
            onKeystoreTapped: (row, keystoreIndex) => list.mainState.select(row, keystoreIndex)
        }

        // Pull to refresh: the refresh starts and the pull ends at once.
        onDragEnded: {
            if (verticalOvershoot < -72) {
                console.log("refreshCompleted")
                list.mainState.refresh()
            }
        }
    }

    // Stored figures that a refresh could not renew, marked with their time.
    Rectangle {
        id: staleNote
        anchors.top: filterBar.bottom
        width: parent.width
        height: noteText.text !== "" ? noteText.implicitHeight + 8 : 0
        visible: height > 0
        color: AppTheme.backgroundColor
        z: 1
        AppText {
            id: noteText
            objectName: "walletRefreshNote"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            textStyle: AppTheme.textTheme.caption
            color: "#e53935"
            text: list.mainState ? list.mainState.refreshNote : ""
        }
    }

    // The filter bar lies over the top of the list.
    Rectangle {
        id: filterBar
        anchors.top: header.bottom
        width: parent.width
        height: 48
        color: AppTheme.dark ? Qt.rgba(0.07, 0.07, 0.07, 0.9) : Qt.rgba(1, 1, 1, 0.9)

        readonly property var filters: [
            { text: qsTrId("all"), value: "" },
            { text: "RUV", value: "RUV" },
            { text: "ETH", value: "ETH" },
            { text: "BTC", value: "BTC" }
        ]
        function indexOf(symbol) {
            for (let i = 0; i < filters.length; ++i)
                if (filters[i].value === symbol)
                    return i
            return 0
        }

        ComboBox {
            id: filter
            objectName: "walletFilter"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 120
            height: 40
            textRole: "text"
            model: filterBar.filters
            currentIndex: filterBar.indexOf(list.mainState ? list.mainState.filterSymbol : "")
            onActivated: (index) => {
                listState.pickFilter(filterBar.filters[index].value, list.mainState.filterSymbol)
                // The selector follows the list: it changes when the coins come.
                currentIndex = Qt.binding(() => filterBar.indexOf(list.mainState.filterSymbol))
            }
        }

        Item {
            id: edit
            objectName: "walletEditButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: editRow.implicitWidth + 16
            height: 40
            Row {
                id: editRow
                anchors.centerIn: parent
                spacing: 4
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "edit"
                    textFormat: Text.PlainText
                    font.family: "Material Icons"
                    // Icon names are ligatures: the style must not upper-case them.
                    font.capitalization: Font.MixedCase
                    font.pixelSize: 18
                    color: AppTheme.textTheme.body1.color
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTrId("edit")
                }
            }
            InkWell {
                anchors.fill: parent
                borderRadius: 8
                onTapped: listState.openCoinOrderEditor()
            }
        }
    }

    Rectangle {
        id: header
        width: parent.width
        height: 64
        color: AppTheme.backgroundColor

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                sourceSize.width: 64
                sourceSize.height: 64
                fillMode: Image.PreserveAspectFit
                source: AppColors.switchThemeMode("qrc:/resources/images/vector/vector_splash_logo_light.svg",
                                                  "qrc:/resources/images/vector/vector_splash_logo_dark.svg")
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: AppTheme.textTheme.headline6
                color: AppTheme.textTheme.headline1.color
                wrapMode: Text.NoWrap
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                width: Math.max(40, header.width - 16 - 42 - actions.width - 16)
                text: qsTrId("wallet")
            }
        }

        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter

            HeaderButton {
                objectName: "walletRefreshButton"
                icon: "refresh"
                onTapped: list.mainState.refresh()
            }
            HeaderButton {
                id: qrButton
                objectName: "walletQrButton"
                icon: "qr_code_scanner"
                onTapped: listState.hasCamera ? qrMenu.popup(qrButton, 0, qrButton.height) : listState.scanQrImage()
                Menu {
                    id: qrMenu
                    MenuItem {
                        text: qsTrId("wallet_qr_from_image")
                        onTriggered: listState.scanQrImage()
                    }
                    MenuItem {
                        text: qsTrId("wallet_qr_from_camera")
                        onTriggered: listState.scanQrCamera()
                    }
                }
            }
            HeaderButton {
                objectName: "walletSettingsButton"
                icon: "settings"
                onTapped: listState.openSettings()
            }
            HeaderButton {
                id: notices
                objectName: "walletNoticesButton"
                icon: "notifications"
                onTapped: listState.showNotices()

                Rectangle {
                    id: badge
                    objectName: "walletNoticesBadge"
                    visible: listState.badgeShown
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.rightMargin: 2
                    anchors.topMargin: 4
                    height: 16
                    width: Math.max(16, badgeText.implicitWidth + 8)
                    radius: 8
                    color: "#e53935"
                    // A few pulses when the badge appears, then still: an idle
                    // window draws nothing.
                    SequentialAnimation on scale {
                        running: badge.visible
                        loops: 3
                        NumberAnimation { from: 1; to: 1.15; duration: 600; easing.type: Easing.InOutQuad }
                        NumberAnimation { from: 1.15; to: 1; duration: 600; easing.type: Easing.InOutQuad }
                    }
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: listState.badgeText
                        textFormat: Text.PlainText
                        font.pixelSize: 10
                        font.bold: true
                        color: "white"
                    }
                }
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppTheme.dividerColor
        }
    }
}
