import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "../../widget"

// A one-line field with a label and an error text shown while `valid` is false
// (once something was typed). Hidden fields show "•" and an eye icon that shows
// the text while it is held down.
Column {
    id: field

    property string labelKey
    property string errorKey
    property bool valid: true
    property bool hidden: false
    property alias text: input.text
    property alias input: input
    property bool touched: false

    signal submitted()

    spacing: 4

    AppText {
        textStyle: AppTheme.textTheme.caption
        text: qsTrId(field.labelKey)
    }

    TextField {
        id: input
        objectName: field.objectName + "Input"
        width: field.width
        echoMode: field.hidden && !eye.pressed ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        rightPadding: field.hidden ? 40 : 8
        selectByMouse: true
        color: AppTheme.textTheme.body1.color
        background: Rectangle {
            radius: 4
            color: AppTheme.surfaceColor
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? AppColors.primaryColor : AppTheme.dividerColor
        }
        onTextEdited: field.touched = true
        onAccepted: field.submitted()

        Item {
            id: eyeBox
            visible: field.hidden
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            Text {
                anchors.centerIn: parent
                text: eye.pressed ? "visibility" : "visibility_off"
                textFormat: Text.PlainText
                font.family: "Material Icons"
                font.pixelSize: 20
                color: AppTheme.textTheme.caption.color
            }
            MouseArea {
                id: eye
                anchors.fill: parent
            }
        }
    }

    AppText {
        objectName: field.objectName + "Error"
        visible: field.touched && !field.valid
        width: field.width
        textStyle: AppTheme.textTheme.caption
        color: "#e53935"
        text: qsTrId(field.errorKey)
    }
}
