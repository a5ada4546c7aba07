pragma ComponentBehavior: Bound
import QtQuick
import Pexlo 1.0
import "../../widget"
import "../../widget/sheet"

// The send summary: sender, recipient, amount and fee as the send process wrote
// them. "ok" closes it with true (go on); the close control closes it with
// nothing (the send stops). An earlier send of the coin that may still arrive
// is named, with its hash, above "ok".
SheetCard {
    id: sheet

    property int overlayId: 0
    property string from: ""
    property string to: ""
    property string amount: ""
    property string amountUnit: ""
    property string fee: ""
    property string feeUnit: ""
    property string earlierHash: ""
    property bool _closed: false

    objectName: "summarySheet"
    icon: "info"
    title: qsTrId("wallet_send_summary_title")
    onCloseRequested: _finish(undefined)

    function _finish(result) {
        if (_closed)
            return
        _closed = true
        OverlayService.close(overlayId, result)
    }

    AppText {
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        text: qsTrId("wallet_send_summary_message")
    }

    Column {
        id: summaryRows
        width: parent.width
        spacing: 8
        Repeater {
            model: [
                ["wallet_send_account_address", sheet.from, "summaryFrom"],
                ["wallet_send_recipient_address", sheet.to, "summaryTo"],
                ["wallet_send_amount", sheet.amount + " " + sheet.amountUnit, "summaryAmount"],
                ["wallet_send_fee", sheet.fee + " " + sheet.feeUnit, "summaryFee"]
            ]
            delegate: Row {
                id: summaryRow
                required property var modelData
                width: summaryRows.width
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: AppTheme.textTheme.headline6.color
                }
                AppText {
                    width: (parent.width - 12) * 80 / 400
                    text: qsTrId(summaryRow.modelData[0])
                    textStyle: AppTheme.textTheme.caption
                    wrapMode: Text.NoWrap
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 6
                }
                AppText {
                    objectName: summaryRow.modelData[2]
                    width: (parent.width - 12) * 320 / 400
                    horizontalAlignment: Text.AlignRight
                    text: summaryRow.modelData[1]
                    wrapMode: Text.NoWrap
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 6
                }
            }
        }
    }

    AppText {
        objectName: "summaryEarlier"
        visible: sheet.earlierHash !== ""
        width: parent.width
        horizontalAlignment: Text.AlignLeft
        color: AppColors.colorRuby
        text: qsTrId("wallet_send_earlier_unsettled") + "\n" + sheet.earlierHash
        wrapMode: Text.WrapAnywhere
    }

    TextButton {
        objectName: "summaryOk"
        width: parent.width
        filled: true
        text: qsTrId("ok")
        onClicked: sheet._finish(true)
    }
}
