import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pexlo 1.0
import ".."

// A bottom sheet of the overlay host, made when the first one is asked for.
Drawer {
    id: sheet
    property int overlayId
    property bool transparent: false
    property real inset: 0
    property bool dismissible: true
    property bool finished: false
    property Item body: null
    // The blur behind the lock (the host's, made the first time the lock is on).
    property Component lockBlur: null

    edge: Qt.BottomEdge
    width: parent.width
    height: Math.min(parent.height * 0.9, (body ? body.implicitHeight : 0) + topPadding + bottomPadding)
    modal: true
    // The newest sheet has the focus, so that Escape closes it and nothing under it.
    focus: true
    interactive: dismissible
    closePolicy: dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
    topPadding: 12
    bottomPadding: 12
    background: Rectangle {
        color: AppTheme.surfaceColor
        radius: 16
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
    }
    // Blurred behind the lock, like the routes under it.
    contentItem: Item {
        objectName: "overlayContent"
        layer.enabled: AppLock.locked
        layer.effect: sheet.lockBlur
    }
    onBodyChanged: if (body) { body.width = Qt.binding(() => sheet.availableWidth) }
    onClosed: {
        if (!finished)
            OverlayService.close(overlayId, undefined)
        destroy()
    }
}
