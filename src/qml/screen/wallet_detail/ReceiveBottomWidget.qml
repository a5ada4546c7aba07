import QtQuick
import Pexlo 1.0
import "../../widget"

// The receive sheet: the keystore's address for the coin's chain as text and as
// a QR code, its copy, and the share link. The desktop has no share sheet: share
// copies the link text, and "e-mail" hands it to the mail program.
Item {
    id: sheet

    property int overlayId
    property var model
    readonly property var content: model ? model.receiveContent() : ({})

    objectName: "receiveSheet"
    implicitHeight: card.implicitHeight

    component Glyph: Text {
        textFormat: Text.PlainText
        font.family: "Material Icons"
        // Icon names are ligatures: the style must not upper-case them.
        font.capitalization: Font.MixedCase
        font.pixelSize: 24
        color: AppTheme.textTheme.body1.color
    }

    Column {
        id: card
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(320, Math.min(400, sheet.width))
        padding: 16
        spacing: 16

        readonly property real innerWidth: width - leftPadding - rightPadding

        Item {
            width: card.innerWidth
            height: 40
            Glyph {
                id: titleIcon
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "arrow_downward"
            }
            AppText {
                anchors.left: titleIcon.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                textStyle: AppTheme.textTheme.headline6
                color: AppTheme.textTheme.headline1.color
                text: qsTrId("wallet_receive_title")
            }
            Item {
                objectName: "receiveClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                Glyph { anchors.centerIn: parent; text: "close" }
                InkWell {
                    anchors.fill: parent
                    borderRadius: 16
                    onTapped: OverlayService.close(sheet.overlayId, "onClose")
                }
            }
        }

        Image {
            objectName: "receiveQr"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 140
            height: 140
            sourceSize.width: 280
            sourceSize.height: 280
            fillMode: Image.PreserveAspectFit
            smooth: false
            source: sheet.content.qrSource || ""
        }

        Item {
            width: card.innerWidth
            height: 48
            Rectangle {
                id: dot
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.topMargin: 6
                width: 6
                height: 6
                radius: 3
                color: AppColors.primaryColor
            }
            AppText {
                id: addressLabel
                anchors.left: dot.right
                anchors.leftMargin: 6
                anchors.top: parent.top
                textStyle: AppTheme.textTheme.caption
                text: qsTrId("wallet_receive_receive_address")
            }
            AppText {
                objectName: "receiveAddress"
                anchors.left: parent.left
                anchors.right: copy.left
                anchors.rightMargin: 8
                anchors.top: addressLabel.bottom
                anchors.topMargin: 4
                height: 24
                textStyle: AppTheme.textTheme.body1
                color: AppTheme.textTheme.headline2.color
                text: sheet.content.address || ""
                wrapMode: Text.NoWrap
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
            }
            Item {
                id: copy
                objectName: "receiveCopy"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: copyRow.implicitWidth + 12
                height: 32
                Row {
                    id: copyRow
                    anchors.centerIn: parent
                    spacing: 4
                    Glyph { text: "content_copy"; font.pixelSize: 16; anchors.verticalCenter: parent.verticalCenter }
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
                    onTapped: sheet.model.copyShareText()
                }
            }
        }

        TextButton {
            objectName: "receiveShare"
            width: card.innerWidth
            filled: true
            text: qsTrId("wallet_share_url_address")
            onClicked: sheet.model.share()
        }

        TextButton {
            objectName: "receiveEmail"
            visible: sheet.model ? sheet.model.emailAvailable : false
            width: card.innerWidth
            text: qsTrId("wallet_share_by_email")
            onClicked: sheet.model.emailShare()
        }
    }
}
