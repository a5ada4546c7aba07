import QtQuick
import QtQuick.Dialogs
import Pexlo 1.0

// The system file picker for one file, opened as an overlay request: it closes
// the request with the chosen file's path, or with nothing when cancelled.
// `nameFilters` limit what it offers (none: any file).
Item {
    id: picker

    property int overlayId: 0
    property var nameFilters: []
    property string title: ""

    implicitHeight: 0

    FileDialog {
        id: dialog
        title: picker.title
        fileMode: FileDialog.OpenFile
        nameFilters: picker.nameFilters.length > 0 ? picker.nameFilters : []
        onAccepted: OverlayService.close(picker.overlayId, selectedFile)
        onRejected: OverlayService.close(picker.overlayId, undefined)
    }

    // Opened once the overlay that carries this item is open: Qt's own dialog (where
    // the desktop offers none) is a popup too, and must lie above that overlay to
    // take the user's clicks.
    Component.onCompleted: Qt.callLater(dialog.open)
}
