import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pexlo 1.0
import "../../widget"
import "../../widget/screen_lock"
import "../../widget/pdf_viewer"

// Components of this file are made elsewhere (by a Loader, a StackView, a list
// header or a control's own delegate), which Qt 6.4 cannot do for a component bound
// to the file (pragma ComponentBehavior: Bound). So its components read the ids of
// this file unbound, and the lint cannot tell that they are its own (the lines
// between "qmllint disable unqualified" and "enable").

// The settings: the app lock, keystore export and import, the window options,
// the maker's service pages, the licences and the version, in grouped sections.
StatusBarSupportWidget {
    id: screen

    decorationColor: AppTheme.backgroundColor

    LifecycleState {
        id: lifecycle
        screenType: "Settings"
        viewWidth: screen.width
        viewHeight: screen.height
    }

    SettingsModel {
        id: settings
        onPasscodeRequested: mode => passcodeDialog.openFor(mode)
        onPdfRequested: (url, titleKey) => screen.StackView.view.push(pdfPage, { uri: url, title: qsTrId(titleKey) })
        onLicensesRequested: screen.StackView.view.push(licensesPage)
        onEthereumEditRequested: id => ethereumDialog.openFor(id)
        onEthereumSettingSaved: ethereumDialog.close()
    }

    // The hidden developer section; a change rebuilds the screen.
    DeveloperSection {
        id: devSection
        onChanged: settings.start()
        onViewerRequested: (source, title) => screen.StackView.view.push(databaseViewerPage, { source: source, title: title })
    }

    DeveloperCodeDialog { developer: devSection }

    Component.onCompleted: settings.start()

    Rectangle {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 64
        color: AppTheme.backgroundColor

        AppText {
            anchors { left: parent.left; leftMargin: 20; right: close.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            textStyle: AppTheme.textTheme.headline6
            elide: Text.ElideRight
            maximumLineCount: 1
            text: qsTrId("settings_title")
        }

        ToolButton {
            id: close
            objectName: "settingsClose"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            width: 32
            height: 32
            text: "\u2715"
            onClicked: Navigator.pop("onClose")
        }
    }

    Flickable {
        id: list
        objectName: "settingsList"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        contentHeight: sections.implicitHeight + 32
        boundsBehavior: Flickable.DragAndOvershootBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: sections
            width: list.width
            spacing: 16
            topPadding: 8

            // qmllint disable unqualified
            Repeater {
                model: settings.sections
                delegate: Column {
                    id: sectionBox
                    required property var modelData
                    width: sections.width
                    spacing: 4
                    readonly property var section: modelData

                    AppText {
                        x: 20
                        textStyle: AppTheme.textTheme.caption
                        color: AppTheme.primaryColor
                        text: qsTrId(sectionBox.section.titleKey)
                    }

                    Loader {
                        x: 12
                        width: parent.width - 24
                        active: sectionBox.section.titleKey === "settings_dev_title"
                        visible: active
                        sourceComponent: DeveloperRows { developer: devSection }
                    }

                    Rectangle {
                        x: 12
                        width: parent.width - 24
                        visible: sectionBox.section.titleKey !== "settings_dev_title"
                        height: rows.implicitHeight
                        radius: 12
                        color: AppTheme.surfaceColor
                        border.width: 1
                        border.color: AppTheme.dividerColor

                        Column {
                            id: rows
                            width: parent.width
                            Repeater {
                                model: sectionBox.section.rows
                                delegate: ItemDelegate {
                                    id: rowItem
                                    required property var modelData
                                    objectName: "settingsRow_" + rowItem.modelData.id
                                    width: rows.width
                                    height: 56 + (subtitleText.length > 0 ? 8 : 0)
                                    readonly property string rowId: rowItem.modelData.id
                                    readonly property string subtitleText: rowItem.modelData.subtitleText !== undefined
                                        ? rowItem.modelData.subtitleText
                                        : (rowItem.modelData.subtitle.length > 0 ? qsTrId(rowItem.modelData.subtitle) : "")
                                    readonly property bool checkedState: rowId === "lock" ? settings.screenLockOn
                                        : rowId === "always_on_top" ? settings.alwaysOnTop
                                        : rowId === "service_pages_inside" ? settings.servicePagesInside : false
                                    onClicked: {
                                        settings.tapRow(rowId)
                                        if (rowId === "version")
                                            devSection.versionTapped()
                                    }

                                    contentItem: RowLayout {
                                        spacing: 12
                                        Column {
                                            Layout.fillWidth: true
                                            AppText {
                                                width: parent.width
                                                elide: Text.ElideRight
                                                text: qsTrId(rowItem.modelData.titleKey)
                                            }
                                            AppText {
                                                width: parent.width
                                                visible: rowItem.subtitleText.length > 0
                                                textStyle: AppTheme.textTheme.caption
                                                textFormat: Text.PlainText
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                                text: rowItem.subtitleText
                                            }
                                        }
                                        Switch {
                                            objectName: "settingsSwitch_" + rowItem.rowId
                                            visible: rowItem.modelData.control === "switch"
                                            checked: rowItem.checkedState
                                            // The switch shows the stored state; a toggle only asks.
                                            onToggled: {
                                                const wanted = checked
                                                checked = Qt.binding(() => rowItem.checkedState)
                                                settings.setSwitch(rowItem.rowId, wanted)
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
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    Popup {
        id: passcodeDialog
        objectName: "passcodeDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 32 : 360, 380)
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        padding: 24
        background: Rectangle { objectName: "passcodeDialogBackground"; radius: 16; color: AppTheme.surfaceColor }

        property string mode: "set"

        function openFor(mode) {
            passcodeDialog.mode = mode
            open()
        }

        contentItem: Loader {
            active: passcodeDialog.visible
            focus: true
            // qmllint disable unqualified
            sourceComponent: PasscodePad {
                objectName: "settingsPasscodePad"
                focus: true
                entry: PasscodeEntry {
                    mode: passcodeDialog.mode
                    onFinished: done => {
                        passcodeDialog.close()
                        settings.readScreenLockHash()
                    }
                }
            }
            // qmllint enable unqualified
        }
        onOpened: contentItem.forceActiveFocus()
    }

    // One Ethereum setting typed in: checked by a request before it is stored;
    // an empty field removes the setting.
    Popup {
        id: ethereumDialog
        objectName: "ethereumSettingDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 32 : 360, 420)
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        padding: 24
        background: Rectangle { radius: 16; color: AppTheme.surfaceColor }

        property string settingId: "ethereum_node"

        function openFor(id) {
            ethereumDialog.settingId = id
            ethereumField.text = ""
            open()
        }

        Column {
            width: ethereumDialog.availableWidth
            spacing: 12

            AppText {
                width: parent.width
                textStyle: AppTheme.textTheme.subtitle1
                text: qsTrId(ethereumDialog.settingId === "ethereum_node" ? "settings_ethereum_node"
                                                                          : "settings_ethereum_api_key")
            }
            AppText {
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: AppTheme.textTheme.caption
                text: qsTrId(ethereumDialog.settingId === "ethereum_node" ? "settings_ethereum_node_hint"
                                                                          : "settings_ethereum_api_key_hint")
            }
            TextField {
                id: ethereumField
                objectName: "ethereumSettingField"
                width: parent.width
                enabled: !settings.ethereumChecking
                echoMode: ethereumDialog.settingId === "ethereum_node" ? TextInput.Normal : TextInput.PasswordEchoOnEdit
                inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                onTextEdited: settings.clearEthereumError()
            }
            AppText {
                objectName: "ethereumSettingError"
                width: parent.width
                visible: text.length > 0
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                color: AppColors.colorBrinkPink
                text: settings.ethereumError
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                TextButton {
                    objectName: "ethereumSettingSave"
                    width: 120
                    filled: true
                    enabledTap: !settings.ethereumChecking
                    text: qsTrId(settings.ethereumChecking ? "settings_ethereum_checking" : "save")
                    onClicked: settings.saveEthereumSetting(ethereumDialog.settingId, ethereumField.text)
                }
                TextButton {
                    objectName: "ethereumSettingCancel"
                    width: 120
                    text: qsTrId("cancel")
                    onClicked: ethereumDialog.close()
                }
            }
        }
        onOpened: ethereumField.forceActiveFocus()
    }

    Component {
        id: databaseViewerPage
        DatabaseViewer {}
    }

    Component {
        id: pdfPage
        PdfViewWidget {
            onCloseRequested: StackView.view.pop()
        }
    }

    Component {
        id: licensesPage
        StatusBarSupportWidget {
            id: licences
            objectName: "settingsLicenses"
            decorationColor: AppTheme.backgroundColor

            ToolButton {
                id: licencesClose
                anchors { right: parent.right; rightMargin: 12; top: parent.top; topMargin: 16 }
                text: "\u2715"
                onClicked: licences.StackView.view.pop()
            }

            // qmllint disable unqualified
            ListView {
                anchors { fill: parent; topMargin: 64 }
                clip: true
                model: settings.licenses()
                header: Column {
                    width: ListView.view.width
                    spacing: 6
                    bottomPadding: 16
                    Image {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 64
                        height: 64
                        sourceSize.width: 128
                        sourceSize.height: 128
                        source: AppColors.switchThemeMode("qrc:/resources/images/vector/vector_splash_logo_light.svg",
                                                          "qrc:/resources/images/vector/vector_splash_logo_dark.svg")
                    }
                    AppText { anchors.horizontalCenter: parent.horizontalCenter; textStyle: AppTheme.textTheme.headline6; text: qsTrId("wallet") }
                    AppText { anchors.horizontalCenter: parent.horizontalCenter; text: settings.licenceVersion; textFormat: Text.PlainText }
                    AppText { anchors.horizontalCenter: parent.horizontalCenter; textStyle: AppTheme.textTheme.caption; text: qsTrId("settings_licenses_legal") }
                }
                delegate: Column {
                    id: licence
                    required property var modelData
                    width: ListView.view.width - 40
                    x: 20
                    spacing: 4
                    bottomPadding: 16
                    AppText { textStyle: AppTheme.textTheme.subtitle1; text: licence.modelData.package; textFormat: Text.PlainText }
                    AppText { width: parent.width; wrapMode: Text.Wrap; textStyle: AppTheme.textTheme.caption; text: licence.modelData.text; textFormat: Text.PlainText }
                }
            }
            // qmllint enable unqualified
        }
    }
}
