pragma ComponentBehavior: Bound
import QtQuick
import Pexlo 1.0
import ".."
import "../sheet"

// The keystore selector sheet: every keystore of the wallet; closes with the
// tapped one (the model's own value of it) or with nothing from its close control.
SheetCard {
    id: sheet

    property int overlayId: 0
    property bool _closed: false

    objectName: "keystoreSelectorSheet"
    icon: "credit_card"
    title: qsTrId("wallet_select_keystore_title")
    onCloseRequested: _finish(undefined)

    function _finish(result) {
        if (_closed)
            return
        _closed = true
        OverlayService.close(overlayId, result)
    }

    KeystoreSelectorModel {
        id: selector
        Component.onCompleted: load()
    }

    AppText {
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        text: qsTrId("wallet_select_keystore_message")
    }

    ListView {
        id: list
        objectName: "keystoreList"
        width: parent.width
        height: Math.max(96, Math.min(256, contentHeight))
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        model: selector.keystores
        spacing: 4

        delegate: Item {
            id: keystoreRow
            required property var modelData
            required property int index
            objectName: "keystoreRow" + index
            width: list.width
            height: rowContent.implicitHeight + 12

            InkWell {
                anchors.fill: parent
                borderRadius: 8
                onTapped: sheet._finish(selector.resultAt(keystoreRow.index))
            }

            Row {
                id: rowContent
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 10

                Rectangle {
                    width: 36
                    height: 36
                    radius: 18
                    color: AppColors.parse(keystoreRow.modelData.pubHash)
                    Text {
                        anchors.centerIn: parent
                        text: keystoreRow.modelData.badge
                        textFormat: Text.PlainText
                        color: "white"
                        font.bold: true
                        font.pixelSize: 16
                    }
                }

                Column {
                    id: details
                    width: parent.width - 46
                    spacing: 2
                    AppText {
                        width: parent.width
                        text: keystoreRow.modelData.name
                        textStyle: AppTheme.textTheme.subtitle1
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                    }
                    Repeater {
                        model: [["ruv_id", keystoreRow.modelData.ruvId], ["eth_address", keystoreRow.modelData.ethereum],
                                ["btc_address", keystoreRow.modelData.bitcoin]]
                        delegate: Row {
                            id: addressRow
                            required property var modelData
                            width: details.width
                            spacing: 6
                            AppText {
                                id: label
                                text: qsTrId(addressRow.modelData[0])
                                textStyle: AppTheme.textTheme.caption
                                wrapMode: Text.NoWrap
                            }
                            AppText {
                                width: parent.width - label.width - 6
                                text: addressRow.modelData[1]
                                textStyle: AppTheme.textTheme.caption
                                wrapMode: Text.NoWrap
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 6
                            }
                        }
                    }
                }
            }
        }
    }
}
