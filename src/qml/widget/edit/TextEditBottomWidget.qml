import QtQuick
import Pexlo 1.0
import ".."
import "../sheet"
import "../password"

// The text edit sheet (renaming an address-book entry): closes with the text as
// typed, never empty, or with nothing from its close control.
SheetCard {
    id: sheet

    property int overlayId: 0
    property string text: ""
    property bool _closed: false

    objectName: "textEditSheet"
    icon: "edit"
    title: qsTrId("wallet_send_address_book_edit_name_title")
    onCloseRequested: _finish(undefined)

    function _finish(result) {
        if (_closed)
            return
        _closed = true
        OverlayService.close(overlayId, result)
    }
    function _save() {
        if (!editModel.canSave(field.text))
            return
        sheet.forceActiveFocus()
        _finish(field.text)
    }

    TextEditModel {
        id: editModel
    }

    AppText {
        width: parent.width
        text: qsTrId("wallet_send_address_book_edit_name_description")
    }

    PasswordFieldEx {
        id: field
        width: parent.width
        fieldObjectName: "textField"
        labelText: sheet.text
        maxLength: editModel.maxLength
        plainText: true
        onSubmitted: sheet._save()
        Component.onCompleted: text = sheet.text
    }

    TextButton {
        objectName: "saveButton"
        width: parent.width
        filled: true
        text: qsTrId("save")
        enabledTap: editModel.canSave(field.text)
        onClicked: sheet._save()
    }
}
