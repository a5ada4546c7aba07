import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "../../widget"

// The key-creation page: a name and a password typed twice, then "create". A kept
// key that still waits for its citizen replaces the form with the reason and a
// button to wait again.
Item {
    id: page

    property alias model: keyModel

    JoinCreateKeyModel {
        id: keyModel
    }

    // A tap outside the fields takes the keyboard focus away.
    MouseArea {
        anchors.fill: parent
        onClicked: page.forceActiveFocus()
    }

    Flickable {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: action.top
        contentHeight: content.implicitHeight + 40
        clip: true

        Column {
            id: content
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            JoinHeader {
                width: parent.width
                titleKey: "join_create_key_title"
                step: 2
            }

            AppText {
                width: parent.width
                textStyle: AppTheme.textTheme.body2
                text: qsTrId(keyModel.hasPending ? "join_pending_explanation" : "join_create_key_message")
            }

            Column {
                width: parent.width
                spacing: 12
                visible: !keyModel.hasPending

                JoinPasswordField {
                    id: nameField
                    objectName: "joinName"
                    width: parent.width
                    labelKey: "join_name_label"
                    errorKey: "join_name_error"
                    valid: keyModel.nameValid
                    onTextChanged: keyModel.name = text
                    onSubmitted: passwordField.input.forceActiveFocus()
                    Component.onCompleted: input.forceActiveFocus()
                }
                JoinPasswordField {
                    id: passwordField
                    objectName: "joinPassword"
                    width: parent.width
                    hidden: true
                    labelKey: "join_password_label"
                    errorKey: "wallet_send_input_password_error"
                    valid: keyModel.passwordValid
                    onTextChanged: keyModel.password = text
                    onSubmitted: confirmationField.input.forceActiveFocus()
                }
                JoinPasswordField {
                    id: confirmationField
                    objectName: "joinConfirmation"
                    width: parent.width
                    hidden: true
                    labelKey: "join_confirmation_label"
                    errorKey: "wallet_send_input_password_error"
                    valid: keyModel.confirmationValid
                    onTextChanged: keyModel.confirmation = text
                }
            }

            AppText {
                objectName: "joinPendingName"
                visible: keyModel.hasPending
                width: parent.width
                textStyle: AppTheme.textTheme.subtitle1
                text: keyModel.pendingName
            }

            AppText {
                objectName: "joinError"
                visible: text.length > 0
                width: parent.width
                textStyle: AppTheme.textTheme.body2
                color: "#e53935"
                text: keyModel.errorText
            }
        }
    }

    TextButton {
        id: action
        objectName: keyModel.hasPending ? "joinRetry" : "joinCreate"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        height: 52
        filled: true
        enabledTap: keyModel.hasPending ? !keyModel.busy : keyModel.canCreate
        text: qsTrId(keyModel.hasPending ? "join_retry" : "create")
        onClicked: {
            if (keyModel.hasPending)
                keyModel.retry()
            else
                keyModel.create()
        }
    }
}
