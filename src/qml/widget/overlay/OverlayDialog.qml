import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pexlo 1.0

// A dialog of the overlay host, made when the first one is asked for.
Popup {
    id: dialog
    property int overlayId
    property bool transparent: false
    property real inset: 24
    property bool dismissible: true
    // A page over the whole window (the recipient picker).
    property bool fullScreen: false
    property bool finished: false
    property Item body: null
    // The blur behind the lock (the host's, made the first time the lock is on).
    property Component lockBlur: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: fullScreen ? parent.width : Math.min(parent.width - 2 * inset, 520)
    height: fullScreen ? parent.height
                       : Math.min(parent.height - 2 * inset, (body ? body.implicitHeight : 0) + topPadding + bottomPadding)
    padding: transparent || fullScreen ? 0 : 20
    modal: true
    // The newest dialog has the focus, so that Escape closes it and nothing under it.
    focus: true
    closePolicy: dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
    clip: true
    background: Rectangle {
        color: dialog.transparent ? AppColors.transparencyColor : AppTheme.surfaceColor
        radius: 12
        antialiasing: true
    }
    // The ids inside are read from outside it, so this assignment is immediate.
    contentItem: Item { // qmllint disable deferred-property-id
        objectName: "overlayContent"
        layer.enabled: AppLock.locked
        layer.effect: dialog.lockBlur
        // A body taller than the window scrolls (a small screen, a large scale);
        // a page over the whole window fills it instead.
        Flickable {
            id: scroller
            objectName: "overlayScroller"
            anchors.fill: parent
            clip: true
            interactive: !dialog.fullScreen
            contentWidth: width
            contentHeight: dialog.fullScreen ? height : (dialog.body ? dialog.body.implicitHeight : 0)
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        }
    }
    // Where the host puts the body.
    readonly property Item bodyParent: scroller.contentItem
    onBodyChanged: if (body) {
        body.width = Qt.binding(() => dialog.availableWidth)
        if (fullScreen)
            body.height = Qt.binding(() => dialog.availableHeight)
    }
    onClosed: {
        if (!finished)
            OverlayService.close(overlayId, undefined)
        destroy()
    }
}
