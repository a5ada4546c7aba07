import QtQuick
import Pexlo 1.0
import ".."

// Says that a file was written and where, and offers to send it by e-mail.
// Closes with "mail" when the user asks for the mail, else with nothing.
Column {
    id: dialog

    property int overlayId: 0
    // Catalog key of the message above the path.
    property string messageKey: ""
    // The file's whole path, shown whole and selectable.
    property string path: ""

    objectName: "fileWrittenDialog"
    spacing: 12

    AppText {
        objectName: "fileWrittenMessage"
        width: parent.width
        text: qsTrId(dialog.messageKey)
        textStyle: AppTheme.textTheme.subtitle1
    }

    TextEdit {
        objectName: "fileWrittenPath"
        width: parent.width
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        textFormat: TextEdit.PlainText
        text: dialog.path
        color: AppTheme.textTheme.body1.color
        selectionColor: AppColors.primaryColor
        font.pixelSize: 14
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        TextButton {
            objectName: "mailWrittenFile"
            width: 160
            filled: true
            text: qsTrId("file_written_send_by_email")
            onClicked: OverlayService.close(dialog.overlayId, "mail")
        }
        TextButton {
            objectName: "closeFileWritten"
            width: 120
            text: qsTrId("close")
            onClicked: OverlayService.close(dialog.overlayId, undefined)
        }
    }
}
