import QtQuick
import Pexlo 1.0
import "../"

// The alert a page asks for: title, message and one or two buttons. Closes with
// "positive", "negative", or nothing (the X or a dismissal).
Rectangle {
    id: sheet

    property int overlayId: 0
    property string title
    property string message
    property string positiveButtonLabel
    property string negativeButtonLabel
    property bool hasNegativeButton: false

    implicitWidth: Math.max(320, Math.min(400, parent ? parent.width : 400))
    implicitHeight: content.implicitHeight + 32
    radius: 16
    color: AppTheme.surfaceColor

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Item {
            width: parent.width
            height: 40
            IconLabelWidget {
                id: icon
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                image: IconContent { icon: "message"; side: 24; color: AppTheme.textTheme.body1.color }
            }
            AppText {
                objectName: "alertTitle"
                anchors.left: icon.right
                anchors.leftMargin: 8
                anchors.right: close.left
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.title
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
            }
            IconLabelWidget {
                id: close
                objectName: "alertClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                value: "close"
                image: IconContent { icon: "close"; side: 24; color: AppTheme.textTheme.body1.color }
                tappable: true
                onTapped: OverlayService.close(sheet.overlayId, undefined)
            }
        }

        Flickable {
            width: parent.width
            height: Math.max(120, Math.min(240, message.implicitHeight))
            contentHeight: message.implicitHeight
            clip: true
            AppText {
                id: message
                objectName: "alertMessage"
                width: parent.width
                text: sheet.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 8
            TextButton {
                objectName: "alertNegative"
                visible: sheet.hasNegativeButton
                text: sheet.negativeButtonLabel
                onClicked: OverlayService.close(sheet.overlayId, "negative")
            }
            TextButton {
                objectName: "alertPositive"
                filled: true
                text: sheet.positiveButtonLabel
                onClicked: OverlayService.close(sheet.overlayId, "positive")
            }
        }
    }
}
