import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pexlo 1.0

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
    // Blurred behind the lock, like the routes under it. A body taller than the
    // window scrolls (a small screen, a large scale).
    // The ids inside are read from outside it, so this assignment is immediate.
    contentItem: Item { // qmllint disable deferred-property-id
        objectName: "overlayContent"
        layer.enabled: AppLock.locked
        layer.effect: sheet.lockBlur
        Flickable {
            id: scroller
            objectName: "overlayScroller"
            anchors.fill: parent
            clip: true
            contentWidth: width
            // A body that scrolls its own content fills the sheet instead; it says so
            // with a property `fillsSheet` of its own, which Item does not have.
            contentHeight: !sheet.body ? 0 : sheet.body.fillsSheet === true ? height : sheet.body.implicitHeight // qmllint disable type
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        }
    }
    // Where the host puts the body.
    readonly property Item bodyParent: scroller.contentItem

    // The keyboard's place stays in view (Tab to a control below the fold).
    function _reveal(item) {
        let inside = item
        while (inside && inside !== scroller.contentItem)
            inside = inside.parent
        if (!inside)
            return
        const top = item.mapToItem(scroller.contentItem, 0, 0).y
        if (top < scroller.contentY)
            scroller.contentY = Math.max(0, top - 8)
        else if (top + item.height > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(top + item.height + 8 - scroller.height,
                                         Math.max(0, scroller.contentHeight - scroller.height))
    }
    Connections {
        target: scroller.Window.window
        function onActiveFocusItemChanged() { sheet._reveal(scroller.Window.window.activeFocusItem) }
    }
    onBodyChanged: if (body) { body.width = Qt.binding(() => sheet.availableWidth) }
    onClosed: {
        if (!finished)
            OverlayService.close(overlayId, undefined)
        destroy()
    }
}
