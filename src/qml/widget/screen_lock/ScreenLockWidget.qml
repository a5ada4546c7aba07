import QtQuick
import Pexlo 1.0

// The app-lock layer. From the bottom: the routes, the loading and toast layer
// (`overlayLayer`), and the lock, which covers everything (also open sheets) with
// the passcode pad while the application's lock controller is locked.
Item {
    id: layer

    default property alias content: routes.data
    property alias overlayLayer: middle.data

    Item {
        id: routes
        anchors.fill: parent
    }

    Item {
        id: middle
        anchors.fill: parent
    }

    // While locked, the screen behind the pad is blurred.
    Loader {
        objectName: "screenLockBlur"
        anchors.fill: routes
        active: AppLock.locked
        source: Qt.resolvedUrl("LockBlur.qml")
        onLoaded: item.source = routes
    }

    // The lock is made the first time it is due and kept afterwards (it fades
    // out after an unlock): a start that never locks does not load it.
    Loader {
        id: lockLoader
        active: false
        source: Qt.resolvedUrl("ScreenLockPopup.qml")
    }

    function _prepareLock() {
        if (AppLock.locked)
            lockLoader.active = true
    }
    Component.onCompleted: _prepareLock()
    Connections {
        target: AppLock
        function onLockedChanged() { layer._prepareLock() }
    }
}
