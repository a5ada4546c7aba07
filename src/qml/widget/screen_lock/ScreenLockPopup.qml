import QtQuick
import QtQuick.Controls
import Pexlo 1.0

// The lock over everything (also open sheets): the passcode pad while the
// application's lock controller is locked, on an opaque layer, so that nothing
// of the wallet shows through, whatever the renderer does with the blur.
Popup {
    id: lock
    objectName: "screenLock"
    parent: Overlay.overlay
    x: 0
    y: 0
    z: 1000
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    visible: AppLock.locked
    padding: 0

    Overlay.modal: Rectangle { color: "transparent" }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 250 } }

    background: Rectangle {
        objectName: "screenLockCover"
        color: AppColors.colorNero
    }

    contentItem: FocusScope {
        Loader {
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 320)
            // A new entry for every showing, so each one starts empty.
            active: AppLock.locked
            focus: true
            sourceComponent: PasscodePad {
                objectName: "screenLockPad"
                focus: true
                textColor: AppColors.whiteColor
                entry: PasscodeEntry { mode: "unlock" }
            }
        }
    }
    onOpened: contentItem.forceActiveFocus()
}
