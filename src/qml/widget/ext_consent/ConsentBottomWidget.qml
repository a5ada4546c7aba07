import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import ".."
import "../sheet"

// The consent sheet of a service's request: who asks, the account, and every
// transaction that will be signed. Closes with "agreed" from the confirm button;
// the decline button and the close control close it with nothing.
SheetCard {
    id: sheet

    property int overlayId: 0
    property var request: ({})
    property bool _closed: false

    objectName: "consentSheet"
    icon: "verified_user"
    title: consent.title
    onCloseRequested: _finish(undefined)

    function _finish(result) {
        if (_closed)
            return
        _closed = true
        OverlayService.close(overlayId, result)
    }

    ConsentSheetModel {
        id: consent
        request: sheet.request
    }

    component InfoRow: Row {
        required property var modelData
        width: parent ? parent.width : 0
        spacing: 8
        AppText {
            width: (parent.width - 8) * 0.3
            text: modelData.label
            textFormat: Text.PlainText
            textStyle: AppTheme.textTheme.caption
            wrapMode: Text.Wrap
        }
        AppText {
            objectName: modelData.name
            width: (parent.width - 8) * 0.7
            horizontalAlignment: Text.AlignRight
            text: modelData.value
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
        }
    }

    AppText {
        objectName: "consentMessage"
        width: parent.width
        text: consent.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    Column {
        width: parent.width
        spacing: 6
        Repeater {
            model: consent.serviceRows
            delegate: InfoRow {}
        }
    }

    Flickable {
        id: list
        visible: !consent.login
        width: parent.width
        height: Math.min(contentHeight, 300)
        contentHeight: transactionColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: transactionColumn
            width: list.width
            spacing: 8
            Repeater {
                model: consent.transactions
                delegate: Rectangle {
                    required property var modelData
                    width: transactionColumn.width
                    height: txColumn.implicitHeight + 16
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: AppTheme.dividerColor
                    Column {
                        id: txColumn
                        x: 8
                        y: 8
                        width: parent.width - 16
                        spacing: 4
                        AppText {
                            width: parent.width
                            text: modelData.title
                            textFormat: Text.PlainText
                            font.bold: true
                        }
                        Repeater {
                            model: modelData.rows
                            delegate: InfoRow {}
                        }
                    }
                }
            }
        }
    }

    Row {
        width: parent.width
        spacing: 8
        TextButton {
            objectName: "consentDecline"
            width: (parent.width - 8) / 2
            text: qsTrId("external_interface_consent_decline")
            onClicked: sheet._finish(undefined)
        }
        TextButton {
            objectName: "consentConfirm"
            width: (parent.width - 8) / 2
            filled: true
            text: consent.confirmLabel
            onClicked: sheet._finish("agreed")
        }
    }
}
