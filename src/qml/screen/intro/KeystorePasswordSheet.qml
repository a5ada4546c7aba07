import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "../../widget"
import "../join"

// The password sheet of the keystore file import: the "*.ruvkey" header, the
// message and one field, or two that must match. "OK" closes it with the text.
Item {
    id: sheet

    property int overlayId
    property string header
    property string message
    property bool confirm: false

    readonly property bool ready: first.text.length > 0 && (!confirm || first.text === second.text)

    objectName: "keystorePasswordSheet"
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: sheet.width - 32
        spacing: 12

        Row {
            spacing: 8
            Text {
                text: "vpn_key"
                textFormat: Text.PlainText
                font.family: "Material Icons"
                font.pixelSize: 24
                color: AppColors.primaryColor
            }
            AppText {
                textStyle: AppTheme.textTheme.headline6
                text: sheet.header
            }
        }
        AppText {
            width: parent.width
            textStyle: AppTheme.textTheme.body1
            text: sheet.message
        }
        JoinPasswordField {
            id: first
            objectName: "keystorePassword"
            width: parent.width
            hidden: true
            labelKey: "wallet_send_input_password"
            errorKey: "wallet_send_input_password_error"
            onSubmitted: if (sheet.confirm) second.input.forceActiveFocus(); else if (sheet.ready) ok.clicked()
            Component.onCompleted: input.forceActiveFocus()
        }
        JoinPasswordField {
            id: second
            objectName: "keystorePasswordConfirm"
            visible: sheet.confirm
            width: parent.width
            hidden: true
            labelKey: "join_confirmation_label"
            errorKey: "wallet_send_input_password_error"
            valid: first.text === text
            onSubmitted: if (sheet.ready) ok.clicked()
        }
        TextButton {
            id: ok
            objectName: "keystorePasswordOk"
            width: parent.width
            height: 48
            filled: true
            enabledTap: sheet.ready
            text: qsTrId("ok")
            onClicked: if (sheet.ready) OverlayService.close(sheet.overlayId, first.text)
        }
    }
}
