pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "../"

// The wallet's own file picker, opened as an overlay request: the folder's
// subfolders and its files of the wanted extensions, in the wallet's language. A
// double click (or Enter) opens a folder or takes a file; "Open" takes the file
// chosen. Closes the request with the file's path, or with nothing.
Column {
    id: picker

    property int overlayId: 0
    // Without their "."; none: every file.
    property var extensions: []
    property string startFolder: ""
    property string title: ""

    objectName: "filePicker"
    spacing: 8

    function _close(path) { OverlayService.close(picker.overlayId, path === undefined ? undefined : path) }

    FileBrowserModel {
        id: browser
        extensions: picker.extensions
        startFolder: picker.startFolder
        onChosen: path => picker._close(path)
    }

    AppText {
        width: parent.width
        text: picker.title !== "" ? picker.title : qsTrId("file_picker_title")
        textStyle: AppTheme.textTheme.headline6
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
    }

    // The folder, with the way up.
    Row {
        width: parent.width
        spacing: 4
        ToolButton {
            id: upButton
            objectName: "filePickerUp"
            enabled: browser.canGoUp
            focusPolicy: Qt.NoFocus
            text: "arrow_upward"
            font.family: "Material Icons"
            // Icon names are ligatures: the style must not upper-case them.
            font.capitalization: Font.MixedCase
            font.pixelSize: 20
            ToolTip.visible: hovered
            ToolTip.text: qsTrId("file_picker_up")
            onClicked: browser.up()
        }
        AppText {
            objectName: "filePickerFolder"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - upButton.width - 4
            text: browser.folder
            textStyle: AppTheme.textTheme.caption
            elide: Text.ElideMiddle
            wrapMode: Text.NoWrap
        }
    }

    ListView {
        id: list
        objectName: "filePickerList"
        width: parent.width
        height: 280
        clip: true
        focus: true
        model: browser.entries
        currentIndex: browser.selected
        keyNavigationEnabled: true
        ScrollBar.vertical: ScrollBar {}
        Keys.onReturnPressed: browser.activate(currentIndex)
        Keys.onEnterPressed: browser.activate(currentIndex)
        onCurrentIndexChanged: browser.selected = currentIndex

        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            objectName: "filePickerEntry" + index
            width: list.width
            height: 52
            highlighted: ListView.isCurrentItem
            onClicked: {
                list.currentIndex = row.index
                browser.selected = row.index
            }
            onDoubleClicked: browser.activate(row.index)
            contentItem: Row {
                spacing: 12
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.folder ? "folder" : "description"
                    textFormat: Text.PlainText
                    font.family: "Material Icons"
                    // Icon names are ligatures: the style must not upper-case them.
                    font.capitalization: Font.MixedCase
                    font.pixelSize: 22
                    color: AppTheme.textTheme.caption.color
                }
                // Name, then size and date on their own line: each cut short, never
                // one over the other.
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.width - 60
                    AppText {
                        width: parent.width
                        text: row.modelData.name
                        elide: Text.ElideMiddle
                        wrapMode: Text.NoWrap
                    }
                    AppText {
                        width: parent.width
                        text: row.modelData.detail
                        textStyle: AppTheme.textTheme.caption
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                }
            }
        }

        AppText {
            objectName: "filePickerEmpty"
            anchors.centerIn: parent
            width: parent.width - 32
            visible: list.count === 0
            horizontalAlignment: Text.AlignHCenter
            text: qsTrId("file_picker_empty")
            textStyle: AppTheme.textTheme.caption
        }
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        TextButton {
            objectName: "filePickerCancel"
            text: qsTrId("cancel")
            onClicked: picker._close(undefined)
        }
        TextButton {
            objectName: "filePickerOpen"
            filled: true
            text: qsTrId("file_picker_open")
            enabledTap: browser.selected >= 0
            onClicked: browser.openSelected()
        }
    }
}
