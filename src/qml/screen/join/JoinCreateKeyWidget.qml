import QtQuick
import Pexlo 1.0
import "../../widget"
import "../../widget/password"

// The key-creation page: a name and a password typed twice, then "create". A kept
// key that did not get into the wallet yet replaces the form with the reason and
// a button to go on; a kept key that could not be read, or that the certificate
// authority refused, is named, with its import.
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

                PasswordFieldEx {
                    id: nameField
                    objectName: "joinName"
                    fieldObjectName: "joinNameInput"
                    width: parent.width
                    plainText: true
                    pattern: keyModel.namePattern()
                    labelText: qsTrId("join_name_label")
                    errorText: qsTrId("join_name_error")
                    onChanged: text => keyModel.name = text
                    onSubmitted: passwordField.forceActiveFocus()
                }
                PasswordFieldEx {
                    id: passwordField
                    objectName: "joinPassword"
                    fieldObjectName: "joinPasswordInput"
                    width: parent.width
                    showReveal: true
                    pattern: keyModel.passwordPattern()
                    labelText: qsTrId("join_password_label")
                    errorText: qsTrId("wallet_send_input_password_error")
                    onChanged: text => {
                        keyModel.password = text
                        if (confirmationField.text !== "")
                            confirmationField.bloc.onPasswordChanged(keyModel.confirmationPattern(text),
                                                                     confirmationField.text)
                    }
                    onSubmitted: confirmationField.forceActiveFocus()
                }
                PasswordFieldEx {
                    id: confirmationField
                    objectName: "joinConfirmation"
                    fieldObjectName: "joinConfirmationInput"
                    width: parent.width
                    showReveal: true
                    pattern: keyModel.confirmationPattern(passwordField.text)
                    labelText: qsTrId("join_confirmation_label")
                    errorText: qsTrId("wallet_send_input_password_error")
                    onChanged: text => keyModel.confirmation = text
                    onSubmitted: if (keyModel.canCreate) keyModel.create()
                }
                // The name field takes the keyboard first.
                Component.onCompleted: nameField.forceActiveFocus()
            }

            AppText {
                objectName: "joinPendingName"
                visible: keyModel.hasPending
                width: parent.width
                textStyle: AppTheme.textTheme.subtitle1
                text: keyModel.pendingName
            }

            // A kept key that could not be read: where it was kept, and its import.
            AppText {
                objectName: "joinDamagedPending"
                visible: keyModel.damagedPendingFile !== ""
                width: parent.width
                textStyle: AppTheme.textTheme.body2
                color: "#e53935"
                text: qsTrId("join_pending_damaged").replace("{file}", keyModel.damagedPendingFile)
            }
            // A key the certificate authority refused: where it was kept.
            AppText {
                objectName: "joinRefusedKey"
                visible: keyModel.refusedKeyFile !== ""
                width: parent.width
                textStyle: AppTheme.textTheme.body2
                color: "#e53935"
                text: qsTrId("join_key_refused_kept").replace("{file}", keyModel.refusedKeyFile)
            }
            TextButton {
                objectName: "joinImportKept"
                visible: keyModel.damagedPendingFile !== "" || keyModel.refusedKeyFile !== ""
                width: parent.width
                height: 44
                enabledTap: !keyModel.busy
                text: qsTrId("join_import_kept_file")
                onClicked: keyModel.importKeptFile()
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
        text: qsTrId(!keyModel.hasPending ? "create"
                                          : keyModel.pendingRegistering ? "join_retry_register" : "join_retry")
        onClicked: {
            if (keyModel.hasPending)
                keyModel.retry()
            else
                keyModel.create()
        }
    }
}
