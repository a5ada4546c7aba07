import QtQuick
import Pexlo 1.0
import ".."
import "../sheet"
import "../password"

// The amount edit sheet: closes with the typed amount in whole coins, or with
// nothing from its close control.
SheetCard {
    id: sheet

    property int overlayId: 0
    property real value: 0
    property int decimals: 18
    property string dappSymbol: ""
    property bool _closed: false

    objectName: "amountEditSheet"
    icon: "edit"
    title: qsTrId("wallet_send_amount_edit_name_title")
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
        _finish(editModel.amountOf(field.text))
    }

    AmountEditModel {
        id: editModel
        value: sheet.value
        decimals: sheet.decimals
        dappSymbol: sheet.dappSymbol
    }

    AppText {
        width: parent.width
        text: qsTrId("wallet_send_amount_edit_name_description")
    }

    PasswordFieldEx {
        id: field
        width: parent.width
        fieldObjectName: "amountField"
        labelText: editModel.hintText
        maxLength: 35
        plainText: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        formatter: AmountInputFormatter {
            id: amountFormatter
            pattern: editModel.pattern
        }
        onSubmitted: sheet._save()
        Component.onCompleted: text = editModel.initialText
    }

    // What the field did not take as it was typed, until the next edit.
    AppText {
        objectName: "amountRefusal"
        width: parent.width
        visible: text !== ""
        text: amountFormatter.refusal
        textStyle: AppTheme.textTheme.caption
        color: AppColors.colorBrinkPink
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
