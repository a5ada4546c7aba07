import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "../../widget"

// Components of this file are made elsewhere (by a Loader, a StackView, a list
// header or a control's own delegate), which Qt 6.4 cannot do for a component bound
// to the file (pragma ComponentBehavior: Bound). So its components read the ids of
// this file unbound, and the lint cannot tell that they are its own (the lines
// between "qmllint disable unqualified" and "enable").

// What one keystore holds of one coin: balance, amounts, fiat value and price,
// name, address, links, receive and send, and the newest transactions. The wallet
// main screen shows it as its right-hand pane in landscape; make a new one for
// another keystore or coin.
Item {
    id: view

    property string pubHash
    property string currencyId
    readonly property alias model: detailModel

    objectName: "walletDetailView"

    LifecycleState {
        screenType: "WalletDetailView"
        viewWidth: view.width
        viewHeight: view.height
        onResumed: detailModel.refresh()
    }

    WalletDetailModel {
        id: detailModel
        pubHash: view.pubHash
        currencyId: view.currencyId
    }

    component Glyph: Text {
        textFormat: Text.PlainText
        font.family: "Material Icons"
        // Icon names are ligatures: the style must not upper-case them.
        font.capitalization: Font.MixedCase
        font.pixelSize: 24
        color: AppTheme.textTheme.body1.color
    }

    // qmllint disable unqualified
    ListView {
        id: list
        objectName: "walletDetailHistoryList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        model: detailModel.history
        ScrollBar.vertical: ScrollBar {}

        // Pulling the list down past its top refreshes.
        property bool pulled: false
        onContentYChanged: if (dragging && contentY < originY - 72) pulled = true
        onDraggingChanged: if (!dragging && pulled) { pulled = false; detailModel.refresh() }

        header: Column {
            id: top
            width: list.width
            padding: 20
            topPadding: 0
            spacing: 8

            readonly property real innerWidth: width - leftPadding - rightPadding

            // Links and, when there are any, the refresh control.
            Item {
                width: top.innerWidth
                height: 48

                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4

                    Repeater {
                        model: detailModel.links
                        delegate: Item {
                            id: link
                            required property var modelData
                            objectName: "walletDetailLink_" + link.modelData.id
                            width: linkText.implicitWidth + 16
                            height: 36
                            AppText {
                                id: linkText
                                anchors.centerIn: parent
                                text: link.modelData.label
                                textStyle: AppTheme.textTheme.button
                                color: AppTheme.dark ? AppColors.themeColorDark(200) : AppColors.primaryColor
                            }
                            InkWell {
                                anchors.fill: parent
                                borderRadius: 6
                                onTapped: detailModel.openLink(link.modelData.id)
                            }
                        }
                    }

                    Item {
                        objectName: "walletDetailRefresh"
                        visible: detailModel.showRefresh
                        width: 36
                        height: 36
                        Glyph {
                            anchors.centerIn: parent
                            text: "refresh"
                        }
                        InkWell {
                            anchors.fill: parent
                            borderRadius: 18
                            onTapped: detailModel.refresh()
                        }
                    }
                }
            }

            Row {
                spacing: 4
                AppText {
                    objectName: "walletDetailBalance"
                    textStyle: AppTheme.textTheme.headline4
                    color: AppTheme.textTheme.headline1.color
                    text: detailModel.balanceText
                    wrapMode: Text.NoWrap
                }
                AppText {
                    anchors.baseline: parent.children[0].baseline
                    textStyle: AppTheme.textTheme.subtitle1
                    text: detailModel.symbol
                    wrapMode: Text.NoWrap
                }
            }

            // Stored figures that a refresh could not renew, marked with their time.
            AppText {
                objectName: "walletDetailRefreshNote"
                visible: text !== ""
                width: top.innerWidth
                textStyle: AppTheme.textTheme.caption
                color: "#e53935"
                text: detailModel.refreshNote
            }

            Rectangle {
                objectName: "walletDetailInfo"
                visible: detailModel.infoLines.length > 0
                width: top.innerWidth
                height: info.implicitHeight + 16
                radius: 8
                color: AppTheme.dark ? AppColors.themeColorDark(800) : AppColors.colorWhiteSmoke

                Flow {
                    id: info
                    x: 8
                    y: 8
                    width: parent.width - 16
                    spacing: 12
                    Repeater {
                        model: detailModel.infoLines
                        delegate: AppText {
                            required property string modelData
                            textStyle: AppTheme.textTheme.body2
                            text: modelData
                        }
                    }
                }
            }

            Item {
                width: top.innerWidth
                height: Math.max(fiat.implicitHeight, price.implicitHeight)
                AppText {
                    id: fiat
                    objectName: "walletDetailFiat"
                    anchors.left: parent.left
                    textStyle: AppTheme.textTheme.subtitle2
                    text: detailModel.fiatText
                    wrapMode: Text.NoWrap
                }
                AppText {
                    id: price
                    objectName: "walletDetailPrice"
                    anchors.right: parent.right
                    textStyle: AppTheme.textTheme.caption
                    text: detailModel.priceText
                    wrapMode: Text.NoWrap
                }
            }

            AppText {
                objectName: "walletDetailAlias"
                width: top.innerWidth
                textStyle: AppTheme.textTheme.subtitle1
                color: AppTheme.textTheme.headline2.color
                text: detailModel.alias
            }

            Item {
                width: top.innerWidth
                height: 36
                AppText {
                    objectName: "walletDetailAddress"
                    anchors.left: parent.left
                    anchors.right: copyControl.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: AppTheme.textTheme.body2
                    text: detailModel.address
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                }
                Item {
                    id: copyControl
                    objectName: "walletDetailCopy"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: copyRow.implicitWidth + 12
                    height: 32
                    Row {
                        id: copyRow
                        anchors.centerIn: parent
                        spacing: 4
                        Glyph {
                            text: "content_copy"
                            font.pixelSize: 16
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        AppText {
                            text: qsTrId("copy")
                            textStyle: AppTheme.textTheme.button
                            color: AppTheme.textTheme.body1.color
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    InkWell {
                        anchors.fill: parent
                        borderRadius: 6
                        onTapped: detailModel.copyAddress()
                    }
                }
            }

            Row {
                width: top.innerWidth
                spacing: 12
                TextButton {
                    objectName: "walletDetailReceive"
                    width: (parent.width - parent.spacing) / 2
                    text: qsTrId("receive")
                    filled: true
                    enabledTap: detailModel.ready
                    onClicked: detailModel.openReceive()
                }
                TextButton {
                    objectName: "walletDetailSend"
                    width: (parent.width - parent.spacing) / 2
                    text: qsTrId("send")
                    filled: true
                    enabledTap: detailModel.sendEnabled
                    onClicked: detailModel.openSend()
                }
            }

            Item { width: 1; height: 4 }
        }

        delegate: WalletDetailHistoryItem {
            width: list.width
            onTapped: detailModel.openHistory(index)
        }
    }
    // qmllint enable unqualified
}
