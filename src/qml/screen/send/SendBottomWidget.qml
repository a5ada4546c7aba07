pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "../../widget"
import "../../widget/sheet"

// The send sheet: from which keystore, to whom, how much, at which fee. Closes
// with the transaction hash after a send, "onClose" from its close button, or
// nothing when it is dismissed.
SheetCard {
    id: sheet

    property int overlayId: 0
    // From the opener (SendSheetModel::open): coins, keystore, recipient and amount.
    property SendSheetArguments arguments: null
    property bool _closed: false

    objectName: "sendSheet"
    icon: "send"
    title: qsTrId("wallet_send_title")
    onCloseRequested: _finish("onClose")

    function _finish(result) {
        if (_closed)
            return
        _closed = true
        OverlayService.close(overlayId, result)
    }
    // A text set by the program is not formatted.
    function _setProgrammatic(field, text) {
        field._applying = true
        field.text = text
        field._applying = false
        field._previous = field._value()
    }

    SendSheetModel {
        id: send
        arguments: sheet.arguments
        onRecipientFieldSet: text => sheet._setProgrammatic(recipientField, text)
        onAmountFieldSet: text => sheet._setProgrammatic(amountField, text)
        onCloseRequested: result => sheet._finish(result)
        Component.onCompleted: {
            start()
            // The keyboard starts at the recipient: Tab goes on to the amount, the
            // fee and send.
            recipientField.forceActiveFocus()
        }
    }

    component RowLabel: AppText {
        width: 96
        textStyle: AppTheme.textTheme.caption
        wrapMode: Text.Wrap
    }
    // What is wrong with the field above, until its input changes.
    component FieldError: AppText {
        width: parent.width
        leftPadding: 104
        visible: text !== ""
        textStyle: AppTheme.textTheme.caption
        color: AppColors.colorBrinkPink
    }

    // 1. The sending keystore.
    Row {
        width: parent.width
        spacing: 8
        RowLabel { text: qsTrId("wallet_send_account_address"); anchors.verticalCenter: parent.verticalCenter }
        ComboBox {
            id: keystoreBox
            objectName: "keystoreBox"
            width: parent.width - 104
            height: 52
            visible: send.selectedKeystoreIndex >= 0
            model: send.keystores
            currentIndex: send.selectedKeystoreIndex
            KeyNavigation.tab: recipientField
            onActivated: index => send.selectKeystore(index)
            contentItem: AddressDisplayBox {
                leftPadding: 8
                rightPadding: keystoreBox.indicator.width
                entry: keystoreBox.currentIndex >= 0 ? send.keystores[keystoreBox.currentIndex] : null
            }
            delegate: ItemDelegate {
                id: keystoreOption
                required property var modelData
                width: keystoreBox.width
                contentItem: AddressDisplayBox { entry: keystoreOption.modelData }
            }
        }
    }

    // 2. Balances, and the debug send-all button.
    Row {
        width: parent.width
        spacing: 8
        RowLabel { text: qsTrId("wallet_send_account_balance"); anchors.verticalCenter: parent.verticalCenter }
        Column {
            width: parent.width - 104
            spacing: 2
            Row {
                spacing: 8
                AppText {
                    objectName: "balanceText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: send.balanceText
                    textStyle: AppTheme.textTheme.subtitle1
                    wrapMode: Text.NoWrap
                }
                TextButton {
                    objectName: "sendAllButton"
                    activeFocusOnTab: false
                    visible: send.showSendAll
                    height: 32
                    text: qsTrId("wallet_send_send_all")
                    onClicked: send.sendAll()
                }
            }
            AppText {
                visible: !send.isNetworkCoin
                text: send.networkBalanceText
                textStyle: AppTheme.textTheme.caption
                wrapMode: Text.NoWrap
            }
        }
    }

    // 3. The recipient, with the picker of the address book.
    Row {
        width: parent.width
        spacing: 8
        RowLabel { text: qsTrId("wallet_send_recipient_address"); anchors.verticalCenter: parent.verticalCenter }
        FormattedTextField {
            id: recipientField
            objectName: "input_address"
            width: parent.width - 104 - pickButton.width - 8
            formatter: FixedLengthInputFormatter {
                id: addressFormatter
                currencyId: send.currencyId
            }
            inputMethodHints: Qt.ImhNoPredictiveText
            KeyNavigation.tab: amountField
            onEdited: text => send.setRecipientText(text, addressFormatter.keptAsGiven)
            onActiveFocusChanged: if (!activeFocus) send.finishRecipient()
            onAccepted: {
                send.finishRecipient()
                amountField.forceActiveFocus()
            }
        }
        ToolButton {
            id: pickButton
            objectName: "pickRecipientButton"
            // Reached by the mouse; Tab goes from the recipient to the amount.
            focusPolicy: Qt.NoFocus
            anchors.verticalCenter: parent.verticalCenter
            font.family: "Material Icons"
            // Icon names are ligatures: the style must not upper-case them.
            font.capitalization: Font.MixedCase
            font.pixelSize: 22
            text: "person_search"
            ToolTip.visible: hovered
            ToolTip.text: qsTrId("wallet_send_pick_recipient")
            onClicked: send.pickRecipient()
        }
    }

    FieldError {
        objectName: "recipientError"
        text: send.recipientError
    }

    // 4. The amount.
    Row {
        width: parent.width
        spacing: 8
        RowLabel { text: qsTrId("wallet_send_amount"); anchors.verticalCenter: parent.verticalCenter }
        FormattedTextField {
            id: amountField
            objectName: "input_amount"
            width: parent.width - 104 - symbolText.width - 8
            formatter: AmountInputFormatter {
                id: amountFormatter
                pattern: send.amountPattern
            }
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            KeyNavigation.tab: feeBox
            onEdited: text => send.setAmountText(text)
            // Enter sends, once send can be pressed.
            onAccepted: {
                if (send.canSend) {
                    sheet.forceActiveFocus()
                    send.send()
                }
            }
        }
        AppText {
            id: symbolText
            anchors.verticalCenter: parent.verticalCenter
            text: send.symbol
            wrapMode: Text.NoWrap
        }
    }

    FieldError {
        objectName: "amountError"
        // What the field did not take as it was typed, else the send's reason.
        text: amountFormatter.refusal !== "" ? amountFormatter.refusal : send.amountError
    }

    // 5. The fee options, with their refresh button.
    Column {
        width: parent.width
        spacing: 4
        Row {
            spacing: 4
            RowLabel { width: implicitWidth; text: qsTrId("wallet_send_estimate_fee"); anchors.verticalCenter: parent.verticalCenter }
            ToolButton {
                objectName: "feeRefreshButton"
                focusPolicy: Qt.NoFocus
                font.family: "Material Icons"
                // Icon names are ligatures: the style must not upper-case them.
                font.capitalization: Font.MixedCase
                font.pixelSize: 18
                text: "refresh"
                onClicked: send.refreshFees()
            }
        }
        ComboBox {
            id: feeBox
            objectName: "feeBox"
            width: parent.width
            height: 52
            model: send.feeOptions
            currentIndex: send.selectedFeeIndex
            KeyNavigation.tab: sendButton
            onActivated: index => send.selectFee(index)
            contentItem: FeeDisplayBox {
                totalObjectName: "selectedFeeTotal"
                leftPadding: 8
                option: feeBox.currentIndex >= 0 ? send.feeOptions[feeBox.currentIndex] : null
            }
            delegate: ItemDelegate {
                id: feeOption
                required property var modelData
                required property int index
                objectName: "feeOption" + index
                width: feeBox.width
                contentItem: FeeDisplayBox { option: feeOption.modelData }
            }
        }
    }

    AppText {
        objectName: "feeError"
        width: parent.width
        visible: text !== ""
        text: send.feeError
        textStyle: AppTheme.textTheme.caption
        color: AppColors.colorBrinkPink
    }
    AppText {
        objectName: "feeQuoting"
        width: parent.width
        visible: send.quoting
        text: qsTrId("wallet_send_calc_estimated_fee")
        textStyle: AppTheme.textTheme.caption
    }

    TextButton {
        id: sendButton
        objectName: "sendButton"
        width: parent.width
        filled: true
        text: qsTrId("send")
        enabledTap: send.canSend
        onClicked: {
            sheet.forceActiveFocus()
            if (send.canSend)
                send.send()
        }
    }
}
