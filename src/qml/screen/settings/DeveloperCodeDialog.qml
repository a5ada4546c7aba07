pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pexlo 1.0
import "../../widget"

// The developer access-code dialog: four markers, a keypad, and a cancel button.
// The keypad's last row holds, left of "0", a button with an empty face that
// counts its taps (three, then the right code, open the touch-speed test).
Popup {
    id: dialog
    objectName: "developerCodeDialog"

    property DeveloperSection developer
    readonly property color textColor: AppTheme.textTheme.body1.color

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 360, 380)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 24
    background: Rectangle { radius: 16; color: AppTheme.surfaceColor }

    onOpened: developer.codeDialogOpened()
    onClosed: if (developer.enteredLength > 0) developer.cancelCodeDialog()

    Connections {
        target: dialog.developer
        function onCodeDialogRequested() { dialog.open() }
        function onCodeDialogHidden() { dialog.close() }
        function onCodeDialogFinished() { dialog.close() }
        function onCodeRejected() { shake.restart() }
    }

    // The ids inside are read from outside it, so this assignment is immediate.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 20
        focus: true
        Keys.onPressed: event => {
            if (event.text.length === 1 && event.text >= "0" && event.text <= "9") {
                dialog.developer.pressDigit(event.text)
                event.accepted = true
            } else if (event.key === Qt.Key_Backspace) {
                dialog.developer.eraseDigit()
                event.accepted = true
            }
        }

        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.textTheme.headline6
            wrapMode: Text.Wrap
            text: qsTrId("settings_dev_debug_mode_activate")
        }

        Row {
            id: markers
            Layout.alignment: Qt.AlignHCenter
            spacing: 16
            Repeater {
                model: dialog.developer ? dialog.developer.codeLength : 0
                Rectangle {
                    required property int index
                    width: 14; height: 14; radius: 7
                    border.width: 2
                    border.color: dialog.textColor
                    color: index < dialog.developer.enteredLength ? dialog.textColor : "transparent"
                }
            }
            SequentialAnimation on x {
                id: shake
                running: false
                loops: 2
                NumberAnimation { from: markers.x; to: markers.x - 10; duration: 40 }
                NumberAnimation { to: markers.x + 10; duration: 80 }
                NumberAnimation { to: markers.x; duration: 40 }
            }
        }

        GridLayout {
            Layout.alignment: Qt.AlignHCenter
            columns: 3
            rowSpacing: 12
            columnSpacing: 24
            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "custom", "0", "delete"]
                delegate: AbstractButton {
                    id: key
                    required property string modelData
                    objectName: key.modelData === "custom" ? "developerCodeCustom"
                              : key.modelData === "delete" ? "developerCodeDelete" : "developerCodeKey_" + key.modelData
                    readonly property bool digit: key.modelData !== "custom" && key.modelData !== "delete"
                    Layout.preferredWidth: 64
                    Layout.preferredHeight: 64
                    focusPolicy: Qt.NoFocus
                    onClicked: {
                        if (digit)
                            dialog.developer.pressDigit(key.modelData)
                        else if (key.modelData === "delete")
                            dialog.developer.eraseDigit()
                        else
                            dialog.developer.customButtonTapped()
                    }
                    background: Rectangle {
                        radius: 32
                        color: key.pressed && key.digit ? AppTheme.splashColor : "transparent"
                        border.width: key.digit ? 1 : 0
                        border.color: Qt.rgba(dialog.textColor.r, dialog.textColor.g, dialog.textColor.b, 0.3)
                    }
                    // The custom button's face is empty.
                    contentItem: AppText {
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        textStyle: key.digit ? AppTheme.textTheme.headline5 : AppTheme.textTheme.body1
                        text: key.digit ? key.modelData : (key.modelData === "delete" ? "\u232B" : "")
                    }
                }
            }
        }

        TextButton {
            objectName: "developerCodeCancel"
            Layout.fillWidth: true
            text: qsTrId("cancel")
            onClicked: dialog.developer.cancelCodeDialog()
        }
    }
}
