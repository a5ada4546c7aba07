import QtQuick
import Pexlo 1.0
import ".."

// Says that no program of the desktop took a link or a path (no browser, file
// manager or mail program) and offers it to copy. Closes with nothing.
Column {
    id: dialog

    property int overlayId: 0
    // Catalog key of the message above the text.
    property string messageKey: ""
    // The link or path, shown whole and selectable.
    property string offered: ""
    property bool _copied: false

    objectName: "copyFallbackDialog"
    spacing: 12

    AppText {
        width: parent.width
        text: qsTrId(dialog.messageKey)
        textStyle: AppTheme.textTheme.subtitle1
    }

    TextEdit {
        id: shown
        objectName: "offeredText"
        width: parent.width
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        textFormat: TextEdit.PlainText
        text: dialog.offered
        color: AppTheme.textTheme.body1.color
        selectionColor: AppColors.primaryColor
        font.pixelSize: 14
    }

    AppText {
        objectName: "copiedText"
        visible: dialog._copied
        text: qsTrId("copied_to_clipboard")
        textStyle: AppTheme.textTheme.caption
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        TextButton {
            objectName: "copyOffered"
            width: 120
            filled: true
            text: qsTrId("copy")
            onClicked: {
                shown.selectAll()
                shown.copy()
                shown.deselect()
                dialog._copied = true
            }
        }
        TextButton {
            objectName: "closeFallback"
            width: 120
            text: qsTrId("close")
            onClicked: OverlayService.close(dialog.overlayId, undefined)
        }
    }
}
