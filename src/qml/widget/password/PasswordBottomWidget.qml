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
    // The caller's password check (PasswordSheetChecker), or null: with one, the
    // sheet closes only with a password that passed it; a wrong one empties the
    // field and is said under it until the user types again.
    property PasswordSheetChecker checker: null

    property bool _closed: false
    property string _wrongText: ""
    property string _checkedText: ""
    readonly property bool _checking: checker !== null && checker.checking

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
        _checkedText = ""
    }
    // Closes with the password, once the caller's check (if any) has passed it.
    function _submit(password) {
        if (checker === null) {
            _finish(password)
            return
        }
        if (_checking)
            return
        _checkedText = password
        checker.check(password)
    }
    function _enter() {
        sheet.forceActiveFocus()
        if (sheetModel.content === PasswordSheetModel.InputWithVerify) {
            if (sheetModel.verifyPassword(passwordField.text, verifyField.text))
                _submit(passwordField.text)
        } else if (sheetModel.content === PasswordSheetModel.NewAuthentication) {
            if (sheetModel.canEnter(passwordField.text))
                sheetModel.storeNewAuthentication(passwordField.text)
        } else if (sheetModel.canEnter(passwordField.text)) {
            _submit(passwordField.text)
        }
    }

    Connections {
        target: sheet.checker
        function onChecked(right, wrongText) {
            const password = sheet._checkedText
            sheet._checkedText = ""
            if (right) {
                sheet._finish(password)
                return
            }
            // Emptied for the next try: an empty field is no mistake of its own.
            passwordField.clear()
            verifyField.clear()
            passwordField.bloc.onPasswordChanged(".*", "")
            verifyField.bloc.onPasswordChanged(".*", "")
            sheet._wrongText = wrongText
            passwordField.forceActiveFocus()
        }
    }

    Component.onDestruction: _wipe()

    PasswordSheetModel {
        id: sheetModel
        deviceAuth: sheet.deviceAuth
        verify: sheet.verify
        onAccepted: password => sheet._submit(password)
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
            if (text !== "")
                sheet._wrongText = ""
            if (sheetModel.content === PasswordSheetModel.InputWithVerify && verifyField.text !== "")
                verifyField.bloc.onPasswordChanged(sheetModel.confirmationPattern(text), verifyField.text)
        }
        onSubmitted: text => {
            if (sheetModel.content === PasswordSheetModel.InputWithVerify) {
                verifyField.bloc.onPasswordChanged(sheetModel.confirmationPattern(text), verifyField.text)
                verifyField.forceActiveFocus()
            } else if (text.length > 3) {
                sheet.forceActiveFocus()
                sheet._submit(text)
            }
        }
    }

    // A wrong password, under its field, until the user types again.
    AppText {
        objectName: "wrongPasswordText"
        width: parent.width
        visible: sheet._typing && sheet._wrongText !== ""
        text: sheet._wrongText
        textStyle: AppTheme.textTheme.caption
        color: AppColors.colorBrinkPink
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

    // The caller's check running: "Checking the password…".
    Row {
        visible: sheet._checking
        spacing: 8
        BusyIndicator {
            objectName: "passwordChecking"
            width: 24
            height: 24
            running: parent.visible
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTrId("wallet_send_input_password_check")
            textStyle: AppTheme.textTheme.caption
        }
    }

    TextButton {
        objectName: "enterButton"
        width: parent.width
        visible: sheet._typing
        filled: true
        text: qsTrId("enter")
        enabledTap: !sheet._checking && (sheetModel.content === PasswordSheetModel.InputWithVerify
                    ? sheetModel.verifyPassword(passwordField.text, verifyField.text)
                    : sheetModel.canEnter(passwordField.text))
        onClicked: if (enabledTap) sheet._enter()
    }
}
