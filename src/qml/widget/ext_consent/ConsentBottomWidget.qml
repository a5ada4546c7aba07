pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import ".."
import "../sheet"

// The consent sheet of a service's request: who asks, the account, and every
// transaction that will be signed, as read back from the signed bytes. Closes
// with "agreed" from the confirm button; data the wallet cannot read needs the
// acknowledgement box ticked first and closes with "agreed-unreadable". The
// decline button and the close control close it with nothing. A sheet of
// several transactions names those that need attention above the list, and
// confirms only once the list has been seen to its end or those have been
// acknowledged.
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
        id: infoRow
        required property var modelData
        width: parent ? parent.width : 0
        spacing: 8
        AppText {
            width: (parent.width - 8) * 0.3
            text: infoRow.modelData.label
            textFormat: Text.PlainText
            textStyle: AppTheme.textTheme.caption
            wrapMode: Text.Wrap
        }
        AppText {
            objectName: infoRow.modelData.name
            width: (parent.width - 8) * 0.7
            horizontalAlignment: Text.AlignRight
            text: (infoRow.modelData.warning ? "\u26a0 " : "") + infoRow.modelData.value
            textFormat: Text.PlainText
            wrapMode: Text.WrapAnywhere
            color: infoRow.modelData.warning ? (AppTheme.dark ? "#ff8a80" : "#c62828") : textStyle.color
            font.bold: infoRow.modelData.warning === true
        }
    }

    AppText {
        objectName: "consentMessage"
        width: parent.width
        text: consent.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    AppText {
        objectName: "consentAttention"
        visible: consent.attention.length > 0
        width: parent.width
        text: "\u26a0 " + consent.attention
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.bold: true
        color: AppTheme.dark ? "#ff8a80" : "#c62828"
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
        objectName: "consentList"
        visible: !consent.login
        width: parent.width
        height: Math.min(contentHeight, 300)
        contentHeight: transactionColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // Seen to its end: the last transaction has been in view, once laid out.
        function _checkSeen() {
            const count = transactionRepeater.count
            if (count === 0 || count !== consent.transactions.length)
                return
            const last = transactionRepeater.itemAt(count - 1)
            if (last === null || last.height <= 0)
                return
            if (last.y + last.height <= list.contentY + list.height + 1)
                consent.listSeen = true
        }
        onContentYChanged: _checkSeen()
        onHeightChanged: _checkSeen()
        onContentHeightChanged: _checkSeen()

        Column {
            id: transactionColumn
            width: list.width
            spacing: 8
            Repeater {
                id: transactionRepeater
                model: consent.transactions
                delegate: Rectangle {
                    id: transaction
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
                            text: transaction.modelData.title
                            textFormat: Text.PlainText
                            font.bold: true
                        }
                        Repeater {
                            model: transaction.modelData.rows
                            delegate: InfoRow {}
                        }
                    }
                }
            }
        }
    }

    AppText {
        objectName: "consentScrollHint"
        visible: consent.batch && !consent.listSeen && !consent.attentionAcknowledged
        width: parent.width
        text: qsTrId("external_interface_consent_attention_scroll")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        textStyle: AppTheme.textTheme.caption
    }

    // The transactions named above the list, acknowledged without scrolling.
    Row {
        visible: consent.attention.length > 0
        width: parent.width
        spacing: 4
        CheckBox {
            id: attentionBox
            objectName: "consentAttentionAcknowledge"
            anchors.verticalCenter: parent.verticalCenter
            checked: consent.attentionAcknowledged
            onToggled: consent.attentionAcknowledged = checked
        }
        AppText {
            width: parent.width - attentionBox.width - 4
            anchors.verticalCenter: parent.verticalCenter
            text: qsTrId("external_interface_consent_attention_acknowledge")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            TapHandler {
                onTapped: {
                    attentionBox.toggle()
                    attentionBox.toggled()
                }
            }
        }
    }

    // The second step for data the wallet cannot read.
    Row {
        visible: consent.needsAcknowledgement
        width: parent.width
        spacing: 4
        CheckBox {
            id: acknowledge
            objectName: "consentAcknowledge"
            anchors.verticalCenter: parent.verticalCenter
            checked: consent.acknowledged
            onToggled: consent.acknowledged = checked
        }
        AppText {
            width: parent.width - acknowledge.width - 4
            anchors.verticalCenter: parent.verticalCenter
            text: qsTrId("external_interface_consent_acknowledge")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.dark ? "#ff8a80" : "#c62828"
            TapHandler {
                onTapped: {
                    acknowledge.toggle()
                    acknowledge.toggled()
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
            enabled: consent.canConfirm
            opacity: enabled ? 1 : 0.4
            text: consent.confirmLabel
            onClicked: sheet._finish(consent.needsAcknowledgement ? "agreed-unreadable" : "agreed")
        }
    }
}
