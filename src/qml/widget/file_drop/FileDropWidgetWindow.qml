import QtQuick
import Pexlo 1.0
import "../"

// The file drop dialog: a file icon with a download-arrow badge, the drop
// message, and the browse and close buttons; a file dropped anywhere on it is
// handed to the model, which accepts or refuses it. The system picker opens as
// soon as the dialog has opened.
Rectangle {
    id: dialog

    property int overlayId: 0
    property FileDropWindowModel window: null

    implicitHeight: column.implicitHeight + 48
    radius: 12
    color: drop.containsDrag ? AppTheme.swatch(AppTheme.dark ? 800 : 50) : AppTheme.backgroundColor

    Component.onCompleted: if (window) window.initPlatformState()

    Connections {
        target: dialog.window
        function onFinished(result) { OverlayService.close(dialog.overlayId, result) }
    }

    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: (event) => {
            if (!event.hasUrls || !dialog.window)
                return
            event.acceptProposedAction()
            for (let i = 0; i < event.urls.length && !dialog.window.closed; ++i)
                dialog.window.dropFile(event.urls[i])
        }
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64

            Text {
                anchors.centerIn: parent
                text: "insert_drive_file"
                textFormat: Text.PlainText
                font.family: "Material Icons"
                // Icon names are ligatures: the style must not upper-case them.
                font.capitalization: Font.MixedCase
                font.pixelSize: 64
                color: AppTheme.textTheme.body1.color
            }
            Rectangle {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 26
                height: 26
                radius: 13
                color: AppTheme.primaryColor
                Text {
                    anchors.centerIn: parent
                    text: "file_download"
                    textFormat: Text.PlainText
                    font.family: "Material Icons"
                    // Icon names are ligatures: the style must not upper-case them.
                    font.capitalization: Font.MixedCase
                    font.pixelSize: 18
                    color: "white"
                }
            }
        }

        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 16
            text: dialog.window ? dialog.window.dropFileMessage : ""
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            TextButton {
                filled: true
                text: qsTrId("file_drop_dialog_file_browse_title")
                onClicked: if (dialog.window) dialog.window.browse()
            }
            TextButton {
                text: qsTrId("close")
                onClicked: if (dialog.window) dialog.window.close()
            }
        }
    }
}
