pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "../../widget"

// The recipient picker: the user's own addresses, favourite and recent
// address-book entries of one chain. Closes once, with the picked address (or a
// scanned text), or with nothing from "cancel".
Item {
    id: page

    property int overlayId: 0
    property int type: 0

    objectName: "recipientPicker"
    implicitHeight: parent ? parent.height : 600

    function _close(result) {
        if (!picker.claimClose())
            return
        OverlayService.close(overlayId, result)
    }

    LifecycleState {
        screenType: "QRScanWithAddressBookView"
        viewWidth: page.width
        viewHeight: page.height
    }

    RecipientPickerModel {
        id: picker
        type: page.type
        onScanned: text => page._close(text)
        Component.onCompleted: start()
        Component.onDestruction: stop()
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.backgroundColor
    }

    Flickable {
        id: flick
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: cancelButton.top
        anchors.margins: 12
        contentHeight: sections.implicitHeight
        clip: true

        Column {
            id: sections
            width: flick.width
            spacing: 8

            Repeater {
                model: [
                    { section: RecipientPickerModel.MySection, title: "wallet_send_address_book_my",
                      empty: "wallet_send_address_book_my" },
                    { section: RecipientPickerModel.FavoriteSection, title: "wallet_send_address_book_favorite",
                      empty: "wallet_send_address_book_favorite_empty" },
                    { section: RecipientPickerModel.RecentSection, title: "wallet_send_address_book_recently",
                      empty: "wallet_send_address_book_recently_empty" }
                ]
                delegate: Column {
                    id: sectionColumn
                    required property var modelData
                    readonly property int section: modelData.section
                    readonly property var rows: section === RecipientPickerModel.MySection ? picker.myAddresses
                                              : section === RecipientPickerModel.FavoriteSection ? picker.favorites
                                              : picker.recent
                    width: sections.width
                    spacing: 4

                    AppText {
                        width: parent.width
                        text: qsTrId(sectionColumn.modelData.title)
                        textStyle: AppTheme.textTheme.subtitle2
                        color: AppTheme.dark ? AppColors.themeColorDark(200) : AppColors.primaryColor
                    }
                    AppText {
                        objectName: "emptySection" + sectionColumn.section
                        width: parent.width
                        visible: sectionColumn.rows.length === 0
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTrId(sectionColumn.modelData.empty)
                        textStyle: AppTheme.textTheme.caption
                        topPadding: 8
                        bottomPadding: 8
                    }
                    Repeater {
                        model: sectionColumn.rows
                        delegate: Item {
                            id: row
                            required property var modelData
                            required property int index
                            objectName: "addressRow" + sectionColumn.section + "_" + index
                            width: sectionColumn.width
                            height: 56

                            InkWell {
                                anchors.fill: parent
                                borderRadius: 8
                                onTapped: page._close(picker.resultAt(sectionColumn.section, row.index))
                            }
                            ToolButton {
                                id: star
                                objectName: "favoriteButton"
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                font.family: "Material Icons"
                                // Icon names are ligatures: the style must not upper-case them.
                                font.capitalization: Font.MixedCase
                                font.pixelSize: 22
                                text: sectionColumn.section === RecipientPickerModel.MySection
                                      ? "account_balance_wallet" : (row.modelData.favorite ? "star" : "star_border")
                                enabled: sectionColumn.section !== RecipientPickerModel.MySection
                                onClicked: picker.toggleFavorite(sectionColumn.section, row.index)
                            }
                            Column {
                                anchors.left: star.right
                                anchors.right: pencil.visible ? pencil.left : parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Item {
                                    width: parent.width
                                    height: nameText.implicitHeight
                                    AppText {
                                        id: nameText
                                        anchors.left: parent.left
                                        anchors.right: dateText.left
                                        text: row.modelData.name
                                        textStyle: AppTheme.textTheme.subtitle1
                                        wrapMode: Text.NoWrap
                                        elide: Text.ElideRight
                                    }
                                    AppText {
                                        id: dateText
                                        anchors.right: parent.right
                                        visible: sectionColumn.section !== RecipientPickerModel.MySection
                                        text: visible ? row.modelData.date : ""
                                        textStyle: AppTheme.textTheme.caption
                                        wrapMode: Text.NoWrap
                                    }
                                }
                                AppText {
                                    width: parent.width
                                    text: row.modelData.address
                                    textStyle: AppTheme.textTheme.caption
                                    wrapMode: Text.NoWrap
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: 6
                                }
                            }
                            ToolButton {
                                id: pencil
                                objectName: "renameButton"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                visible: sectionColumn.section === RecipientPickerModel.FavoriteSection
                                font.family: "Material Icons"
                                // Icon names are ligatures: the style must not upper-case them.
                                font.capitalization: Font.MixedCase
                                font.pixelSize: 20
                                text: "edit"
                                onClicked: picker.rename(row.index)
                            }
                        }
                    }
                }
            }
        }
    }

    ToolButton {
        id: cameraButton
        objectName: "pickerCamera"
        visible: picker.cameraAvailable
        anchors.right: parent.right
        anchors.bottom: cancelButton.top
        anchors.margins: 12
        font.family: "Material Icons"
        // Icon names are ligatures: the style must not upper-case them.
        font.capitalization: Font.MixedCase
        font.pixelSize: 28
        text: "qr_code_scanner"
        onClicked: picker.scanWithCamera()
    }

    TextButton {
        id: cancelButton
        objectName: "pickerCancel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        height: 48
        text: qsTrId("cancel")
        onClicked: page._close(undefined)
    }
}
