import QtQuick
import QtQuick.Controls.Material
import Pexlo 1.0
import ".."

// One-line password or short-text field. Every edit is tested against `pattern`
// ("" selects the strong rule, undefined accepts everything) through the field's
// `bloc`; while the latest result fails, the error line shows `errorText` (or the
// error's own text). The reveal icon shows obscured text while it is held down.
Column {
    id: root

    property alias text: input.text
    property alias field: input
    property var pattern: undefined
    property var errorText: undefined
    property string labelText: "Password"
    property int maxLength: 32767
    property bool showReveal: false
    property bool plainText: false
    property alias inputMethodHints: input.inputMethodHints
    property alias formatter: input.formatter
    property alias fieldObjectName: input.objectName
    property bool obscure: true
    readonly property PasswordBloc bloc: PasswordBloc {}

    signal submitted(string text)
    signal changed(string text)

    function forceActiveFocus() { input.forceActiveFocus() }
    function clear() { input.clear() }
    function _pattern() { return root.pattern === undefined || root.pattern === null ? ".*" : root.pattern }

    spacing: 2

    FormattedTextField {
        id: input
        width: parent.width
        placeholderText: root.labelText
        maximumLength: root.maxLength
        echoMode: root.plainText || !root.obscure ? TextInput.Normal : TextInput.Password
        passwordCharacter: "\u2022"
        rightPadding: root.showReveal ? 40 : leftPadding
        focus: true
        Material.accent: AppTheme.dark ? AppColors.themeColorDark(300) : AppColors.primaryColor
        Material.foreground: AppTheme.textTheme.body1.color
        Component.onCompleted: forceActiveFocus()
        onTextChanged: {
            root.bloc.onPasswordChanged(root._pattern(), text)
            root.changed(text)
        }
        onAccepted: root.submitted(text)

        Text {
            id: reveal
            objectName: "reveal"
            visible: root.showReveal
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.obscure ? "visibility" : "visibility_off"
            textFormat: Text.PlainText
            font.family: "Material Icons"
            // Icon names are ligatures: the style must not upper-case them.
            font.capitalization: Font.MixedCase
            font.pixelSize: 22
            color: AppTheme.textTheme.caption.color

            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onPressed: root.obscure = false
                onReleased: root.obscure = true
                onCanceled: root.obscure = true
            }
        }
    }

    AppText {
        objectName: "errorLine"
        width: parent.width
        visible: root.bloc.hasError
        text: root.errorText !== undefined && root.errorText !== null ? root.errorText : root.bloc.error
        textStyle: AppTheme.textTheme.caption
        color: AppColors.colorBrinkPink
    }
}
