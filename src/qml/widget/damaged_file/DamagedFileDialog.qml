import QtQuick
import Pexlo 1.0
import ".."

// A data file found damaged: which one, what moving it aside means, and the two
// choices. Closes with "moveAside" or "continue".
Column {
    id: dialog

    property int overlayId
    property string file
    property bool heldKeystores: false

    objectName: "damagedFileDialog"
    spacing: 16

    AppText {
        width: parent.width
        textStyle: AppTheme.textTheme.headline6
        color: AppTheme.textTheme.headline1.color
        text: qsTrId("damaged_file_title")
    }
    // The file name is the system's own text: plain text only.
    AppText {
        objectName: "damagedFileText"
        width: parent.width
        textStyle: AppTheme.textTheme.body1
        text: qsTrId(dialog.heldKeystores ? "splash_damaged_keystores" : "splash_damaged_file")
              .replace("{file}", dialog.file)
    }
    Flow {
        width: parent.width
        spacing: 10
        layoutDirection: Qt.RightToLeft

        TextButton {
            objectName: "damagedFileMoveAside"
            filled: true
            text: qsTrId("splash_move_aside")
            onClicked: OverlayService.close(dialog.overlayId, "moveAside")
        }
        TextButton {
            objectName: "damagedFileContinue"
            text: qsTrId("damaged_file_continue")
            onClicked: OverlayService.close(dialog.overlayId, "continue")
        }
    }
}
