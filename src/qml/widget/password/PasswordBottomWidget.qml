import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import ".."
import "../sheet"

// The password sheet: closes with the typed password (the first field of the
// two-field form) or the one the device-unlock store gives back, or with
// nothing from its close control. Its fields are emptied whenever it closes.
SheetCard {
    id: sheet

    property int overlayId: 0
    property bool deviceAuth: false
    property bool verify: false
    // Translation key of the message; "" takes the form's default.
    property string message: ""
    // Caption of the header above the message (the keystore file flows'
    // "*.ruvkey"); "" shows no header.
    property string headerCaption: ""

    property bool _closed: false

    objectName: "passwordSheet"
    icon: sheetModel.titleIcon
    title: qsTrId("wallet_send_input_password_title")
    onCloseRequested: _finish(undefined)

    function _finish(result) {
        if (_closed)
            return
        _closed = true
        OverlayService.close(overlayId, result)
        _wipe()
    }
    function _wipe() {
        passwordField.clear()
        verifyField.clear()
    }
    function _enter() {
        sheet.forceActiveFocus()
        if (sheetModel.content === PasswordSheetModel.InputWithVerify) {
            if (sheetModel.verifyPassword(passwordField.text, verifyField.text))
                _finish(passwordField.text)
        } else if (sheetModel.content === PasswordSheetModel.NewAuthentication) {
            if (sheetModel.canEnter(passwordField.text))
                sheetModel.storeNewAuthentication(passwordField.text)
        } else if (sheetModel.canEnter(passwordField.text)) {
            _finish(passwordField.text)
        }
    }

    Component.onDestruction: _wipe()

    PasswordSheetModel {
        id: sheetModel
        deviceAuth: sheet.deviceAuth
        verify: sheet.verify
        onAccepted: password => sheet._finish(password)
        onRejected: passwordField.clear()
        Component.onCompleted: start()
    }

    readonly property bool _typing: sheetModel.content !== PasswordSheetModel.Checking

    // Checking the device's credentials.
    Column {
        width: parent.width
        visible: !sheet._typing
        spacing: 12
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
        }
        AppText {
            objectName: "checkingText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTrId("wallet_send_input_checking_device_credential")
        }
    }

    Row {
        visible: sheet._typing && sheet.headerCaption !== ""
        spacing: 8
        Text {
            text: "vpn_key"
            textFormat: Text.PlainText
            font.family: "Material Icons"
            // Icon names are ligatures: the style must not upper-case them.
            font.capitalization: Font.MixedCase
            font.pixelSize: 28
            color: AppTheme.textTheme.body1.color
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: sheet.headerCaption
            textStyle: AppTheme.textTheme.subtitle1
        }
    }

    AppText {
        objectName: "passwordMessage"
        width: parent.width
        visible: sheet._typing
        text: sheet.message !== "" ? qsTrId(sheet.message)
              : sheetModel.content === PasswordSheetModel.NewAuthentication
                ? qsTrId("wallet_send_input_new_auth_password_input_message")
                : qsTrId("wallet_send_input_password_direct_input_message")
    }

    PasswordFieldEx {
        id: passwordField
        width: parent.width
        visible: sheet._typing
        fieldObjectName: "passwordField"
        pattern: sheetModel.passwordPattern()
        labelText: qsTrId("wallet_send_input_password_subtitle")
        errorText: qsTrId("wallet_send_input_password_error")
        showReveal: true
        onChanged: text => {
            if (sheetModel.content === PasswordSheetModel.InputWithVerify && verifyField.text !== "")
                verifyField.bloc.onPasswordChanged(sheetModel.confirmationPattern(text), verifyField.text)
        }
        onSubmitted: text => {
            if (sheetModel.content === PasswordSheetModel.InputWithVerify) {
                verifyField.bloc.onPasswordChanged(sheetModel.confirmationPattern(text), verifyField.text)
                verifyField.forceActiveFocus()
            } else if (text.length > 3) {
                sheet.forceActiveFocus()
                sheet._finish(text)
            }
        }
    }

    PasswordFieldEx {
        id: verifyField
        width: parent.width
        visible: sheetModel.content === PasswordSheetModel.InputWithVerify
        fieldObjectName: "verifyField"
        pattern: sheetModel.confirmationPattern(passwordField.text)
        labelText: qsTrId("wallet_send_input_verify_password_subtitle")
        errorText: qsTrId("wallet_send_input_password_error")
        showReveal: true
        onSubmitted: sheet._enter()
    }

    TextButton {
        objectName: "enterButton"
        width: parent.width
        visible: sheet._typing
        filled: true
        text: qsTrId("enter")
        enabledTap: sheetModel.content === PasswordSheetModel.InputWithVerify
                    ? sheetModel.verifyPassword(passwordField.text, verifyField.text)
                    : sheetModel.canEnter(passwordField.text)
        onClicked: if (enabledTap) sheet._enter()
    }
}
