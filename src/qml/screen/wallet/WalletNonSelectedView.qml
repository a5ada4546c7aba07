import QtQuick
import Pexlo 1.0
import "../../widget"

// The landscape pane while no keystore is picked: how to expand a coin row and
// open a keystore's detail, on a picture with sample figures. Takes no tap.
Rectangle {
    id: guide
    objectName: "walletNonSelectedView"
    color: AppTheme.backgroundColor

    WalletNonSelectedViewState {
        id: samples
    }

    component Arrow: Text {
        text: "expand_less"
        textFormat: Text.PlainText
        font.family: "Material Icons"
        // Icon names are ligatures: the style must not upper-case them.
        font.capitalization: Font.MixedCase
        font.pixelSize: 24
        color: "#7a7f8c"
    }

    component SampleLine: Item {
        id: sampleLine
        property string amountText
        property string fiatText
        width: 360
        height: 60
        Column {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: lineArrow.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Item {
                width: parent.width
                height: 20
                Text {
                    anchors.left: parent.left
                    width: parent.width * 0.5
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    color: "#1a1a2e"
                    text: qsTrId("wallet_detail_guide_noname")
                }
                Text {
                    anchors.right: parent.right
                    textFormat: Text.PlainText
                    color: "#1a1a2e"
                    text: sampleLine.amountText
                }
            }
            Item {
                width: parent.width
                height: 16
                Text {
                    anchors.left: parent.left
                    width: parent.width * 0.5
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: "#7a7f8c"
                    text: qsTrId("wallet_detail_guide_ruv_id")
                }
                Text {
                    anchors.right: parent.right
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    color: "#7a7f8c"
                    text: sampleLine.fiatText
                }
            }
        }
        Arrow {
            id: lineArrow
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            rotation: 90
        }
    }

    component Hint: Column {
        id: hint
        property color tint
        property string textKey
        spacing: 2
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "touch_app"
            textFormat: Text.PlainText
            font.family: "Material Icons"
            // Icon names are ligatures: the style must not upper-case them.
            font.capitalization: Font.MixedCase
            font.pixelSize: 32
            color: hint.tint
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: hintText.implicitWidth + 12
            height: hintText.implicitHeight + 6
            radius: 4
            color: Qt.rgba(1, 1, 1, 0.8)
            Text {
                id: hintText
                anchors.centerIn: parent
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.bold: true
                color: hint.tint
                text: qsTrId(hint.textKey)
            }
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width

        AppText {
            objectName: "walletGuideTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(0, parent.width - 128)
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.textTheme.headline5
            color: AppTheme.textTheme.headline1.color
            text: qsTrId("wallet_detail_guide_title")
        }

        Item { width: 1; height: 24 }

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(0, parent.width - 128)
            height: picture.height * picture.scale

            // The picture is laid out 360 wide and scaled down to fit.
            Rectangle {
                id: picture
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                transformOrigin: Item.Top
                scale: Math.min(1, parent.width / width)
                width: 360
                height: pictureColumn.implicitHeight
                radius: 12
                color: "white"
                border.width: 1
                border.color: AppColors.colorPattensBlue

                Column {
                    id: pictureColumn
                    width: parent.width

                    Item {
                        width: parent.width
                        height: 84
                        Image {
                            id: ruvIcon
                            anchors.left: parent.left
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: 48
                            height: 48
                            sourceSize.width: 96
                            sourceSize.height: 96
                            source: "qrc:/resources/images/vector/vector_ruv_icon_symbol.svg"
                        }
                        Column {
                            anchors.left: ruvIcon.right
                            anchors.leftMargin: 12
                            anchors.right: headerArrow.left
                            anchors.rightMargin: 4
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                textFormat: Text.PlainText
                                font.pixelSize: 18
                                font.bold: true
                                color: "#1a1a2e"
                                text: qsTrId("wallet_detail_guide_noname")
                            }
                            Text { textFormat: Text.PlainText; font.pixelSize: 11; color: "#7a7f8c"; text: "RUV" }
                            Text {
                                objectName: "walletGuideTotal"
                                width: parent.width
                                horizontalAlignment: Text.AlignRight
                                textFormat: Text.PlainText
                                color: "#1a1a2e"
                                text: samples.totalText
                            }
                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignRight
                                textFormat: Text.PlainText
                                font.pixelSize: 11
                                color: "#7a7f8c"
                                text: samples.totalFiatText
                            }
                        }
                        Arrow {
                            id: headerArrow
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Hint {
                            x: 50
                            y: 30
                            tint: AppColors.colorRuby
                            textKey: "wallet_detail_guide_tap_to_expand"
                        }
                    }
                    Item {
                        width: parent.width
                        height: sampleLines.implicitHeight
                        Column {
                            id: sampleLines
                            Rectangle { width: 360; height: 1; color: "#e3e6ee" }
                            SampleLine { amountText: samples.firstAmountText; fiatText: samples.firstFiatText }
                            SampleLine { amountText: samples.secondAmountText; fiatText: samples.secondFiatText }
                        }
                        Hint {
                            x: 150
                            y: 40
                            tint: AppColors.primaryColor
                            textKey: "wallet_detail_guide_tap_to_detail"
                        }
                    }
                }
            }
        }
    }

    // The guide takes no tap.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }
}
