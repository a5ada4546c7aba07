pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pexlo 1.0
import "../../widget"

// The developer section's twelve rows (DeveloperSection holds what they show and
// do), and the confirmation before clearing the wallet data.
Rectangle {
    id: box

    property DeveloperSection developer

    implicitHeight: rows.implicitHeight
    radius: 12
    color: AppTheme.surfaceColor
    border.width: 1
    border.color: AppTheme.dividerColor

    Column {
        id: rows
        width: parent.width
        Repeater {
            model: box.developer ? box.developer.rows : []
            delegate: ItemDelegate {
                id: rowItem
                required property var modelData
                objectName: "developerRow_" + rowItem.modelData.id
                width: rows.width
                height: 56 + (subtitle.visible ? 8 : 0)
                readonly property string rowId: rowItem.modelData.id
                onClicked: box.developer.tapRow(rowId)

                // The ids inside are read from outside it, so this assignment is immediate.
                contentItem: RowLayout { // qmllint disable deferred-property-id
                    spacing: 12
                    Column {
                        Layout.fillWidth: true
                        AppText {
                            width: parent.width
                            elide: Text.ElideRight
                            text: rowItem.modelData.titleKey !== undefined ? qsTrId(rowItem.modelData.titleKey) : rowItem.modelData.title
                        }
                        AppText {
                            id: subtitle
                            width: parent.width
                            visible: rowItem.modelData.subtitleKey !== undefined
                            textStyle: AppTheme.textTheme.caption
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            text: visible ? qsTrId(rowItem.modelData.subtitleKey) : ""
                        }
                    }
                    AppText {
                        visible: rowItem.modelData.id === "debug_mode_switch"
                        textStyle: AppTheme.textTheme.caption
                        text: qsTrId(rowItem.modelData.checked ? "settings_dev_debug_mode_switch_debug"
                                                       : "settings_dev_debug_mode_switch_normal")
                    }
                    Switch {
                        objectName: "developerSwitch_" + rowItem.rowId
                        visible: rowItem.modelData.control === "switch"
                        checked: rowItem.modelData.checked
                        // The switch shows the stored state; a toggle only asks.
                        onToggled: {
                            const wanted = checked
                            checked = Qt.binding(() => rowItem.modelData.checked)
                            box.developer.setSwitch(rowItem.rowId, wanted)
                        }
                    }
                    // The network: main, test and the local network.
                    ComboBox {
                        objectName: "developerNetworkChoice"
                        visible: rowItem.modelData.control === "network"
                        readonly property var options: visible ? rowItem.modelData.options : []
                        model: options.map(option => qsTrId(option.labelKey))
                        currentIndex: options.findIndex(option => option.value === rowItem.modelData.value)
                        onActivated: index => {
                            const wanted = options[index].value
                            currentIndex = Qt.binding(() => options.findIndex(option => option.value === rowItem.modelData.value))
                            box.developer.selectNetwork(wanted)
                        }
                    }
                    AppText {
                        visible: rowItem.modelData.control === "arrow"
                        text: "\u203A"
                        textStyle: AppTheme.textTheme.headline6
                    }
                }
            }
        }
    }

    Connections {
        target: box.developer
        function onClearConfirmationRequested() { clearDialog.open() }
    }

    // Clearing wipes the keystores of this network: a last chance to back them up.
    Dialog {
        id: clearDialog
        objectName: "developerClearDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 32 : 360, 400)
        modal: true
        focus: true
        padding: 24
        background: Rectangle { radius: 16; color: AppTheme.surfaceColor }
        contentItem: ColumnLayout {
            spacing: 16
            AppText {
                Layout.fillWidth: true
                textStyle: AppTheme.textTheme.headline6
                wrapMode: Text.Wrap
                text: qsTrId("settings_dev_clear_database")
            }
            AppText {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTrId("settings_dev_clear_database_confirm")
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                TextButton {
                    objectName: "developerClearCancel"
                    text: qsTrId("cancel")
                    onClicked: clearDialog.close()
                }
                TextButton {
                    objectName: "developerClearConfirm"
                    filled: true
                    text: qsTrId("settings_dev_clear_database_confirm_button")
                    onClicked: {
                        clearDialog.close()
                        box.developer.confirmClear()
                    }
                }
            }
        }
    }
}
