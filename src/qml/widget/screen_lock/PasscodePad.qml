pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pexlo 1.0
import "../"

// The six-digit passcode pad: title, one marker per digit, the error or waiting
// line, and a keypad of the ten digits with a delete key while digits are entered
// and, while none are, a cancel key when the entry allows it. Digits can also be
// typed on the keyboard.
FocusScope {
    id: pad

    property PasscodeEntry entry
    property color textColor: AppTheme.textTheme.body1.color

    implicitWidth: 320
    implicitHeight: column.implicitHeight
    focus: true

    Keys.onPressed: event => {
        if (event.text.length === 1 && event.text >= "0" && event.text <= "9") {
            pad.entry.press(event.text)
            event.accepted = true
        } else if (event.key === Qt.Key_Backspace) {
            pad.entry.erase()
            event.accepted = true
        } else if (event.key === Qt.Key_Escape) {
            pad.entry.cancel()
            event.accepted = true
        }
    }

    Connections {
        target: pad.entry
        function onRejected() { shake.restart() }
    }

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 320)
        spacing: 20

        AppText {
            objectName: "passcodeTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.textTheme.headline6
            color: pad.textColor
            text: qsTrId(pad.entry.titleKey)
        }

        Row {
            id: markers
            Layout.alignment: Qt.AlignHCenter
            spacing: 16
            Repeater {
                model: 6
                Rectangle {
                    id: marker
                    required property int index
                    width: 14
                    height: 14
                    radius: 7
                    border.width: 2
                    border.color: pad.textColor
                    color: marker.index < pad.entry.length ? pad.textColor : "transparent"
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

        AppText {
            objectName: "passcodeMessage"
            Layout.fillWidth: true
            Layout.preferredHeight: 20
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            color: AppColors.colorBrinkPink
            text: pad.entry.waitSeconds > 0
                  ? qsTrId("settings_lock_wait").replace("{seconds}", pad.entry.waitSeconds)
                  : (pad.entry.errorKey.length > 0 ? qsTrId(pad.entry.errorKey) : "")
        }

        GridLayout {
            Layout.alignment: Qt.AlignHCenter
            columns: 3
            rowSpacing: 12
            columnSpacing: 24

            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "cancel", "0", "delete"]
                delegate: AbstractButton {
                    id: key
                    required property string modelData
                    objectName: modelData === "cancel" ? "passcodeCancel"
                              : modelData === "delete" ? "passcodeDelete" : "passcodeKey_" + modelData
                    readonly property bool digit: modelData !== "cancel" && modelData !== "delete"
                    // Hidden keys keep their place, so "0" stays in the middle.
                    readonly property bool shown: digit || (modelData === "delete" ? pad.entry.length > 0 : pad.entry.canCancel)
                    opacity: shown ? 1 : 0
                    enabled: shown && (pad.entry.waitSeconds === 0 || !digit)
                    Layout.preferredWidth: 72
                    Layout.preferredHeight: 72
                    focusPolicy: Qt.NoFocus
                    onClicked: {
                        if (digit)
                            pad.entry.press(key.modelData)
                        else if (key.modelData === "delete")
                            pad.entry.erase()
                        else
                            pad.entry.cancel()
                    }
                    background: Rectangle {
                        radius: 36
                        color: key.pressed ? AppTheme.splashColor : "transparent"
                        border.width: key.digit ? 1 : 0
                        border.color: Qt.rgba(pad.textColor.r, pad.textColor.g, pad.textColor.b, 0.3)
                    }
                    contentItem: AppText {
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        textStyle: key.digit ? AppTheme.textTheme.headline5 : AppTheme.textTheme.body1
                        color: key.enabled || !key.digit ? pad.textColor : Qt.rgba(pad.textColor.r, pad.textColor.g, pad.textColor.b, 0.4)
                        text: key.digit ? key.modelData : (key.modelData === "delete" ? "\u232B" : qsTrId("cancel"))
                    }
                }
            }
        }
    }
}
