pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pexlo 1.0
import "../../widget"

// The developer's table viewer over one local database: its tables as tabs, a
// filter field, and the rows of the chosen table (read-only, plain text).
StatusBarSupportWidget {
    id: page
    objectName: "databaseViewer"

    property alias source: viewer.source
    property string title: ""

    decorationColor: AppTheme.backgroundColor

    DatabaseViewerModel { id: viewer }

    Rectangle {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 64
        color: AppTheme.backgroundColor
        AppText {
            anchors { left: parent.left; leftMargin: 20; right: close.left; verticalCenter: parent.verticalCenter }
            textStyle: AppTheme.textTheme.headline6
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: page.title
        }
        ToolButton {
            id: close
            objectName: "databaseViewerClose"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            text: "\u2715"
            onClicked: page.StackView.view.pop()
        }
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; margins: 12 }
        spacing: 8

        TabBar {
            id: tabs
            objectName: "databaseViewerTables"
            Layout.fillWidth: true
            currentIndex: viewer.currentTable
            onCurrentIndexChanged: viewer.currentTable = currentIndex
            Repeater {
                model: viewer.tables
                TabButton {
                    required property var modelData
                    text: modelData
                    width: implicitWidth
                }
            }
        }

        TextField {
            objectName: "databaseViewerFilter"
            Layout.fillWidth: true
            placeholderText: qsTrId("settings_dev_db_viewer_filter")
            onTextChanged: viewer.filter = text
        }

        AppText {
            Layout.fillWidth: true
            textStyle: AppTheme.textTheme.caption
            textFormat: Text.PlainText
            text: viewer.error.length > 0 ? viewer.error
                  : qsTrId("settings_dev_db_viewer_rows").replace("{shown}", viewer.rows.length).replace("{total}", viewer.totalRows)
        }

        ListView {
            id: list
            objectName: "databaseViewerRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: viewer.rows
            spacing: 8
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: rowBox
                required property var modelData
                width: list.width
                height: cells.implicitHeight + 16
                radius: 8
                color: AppTheme.surfaceColor
                border.width: 1
                border.color: AppTheme.dividerColor
                Column {
                    id: cells
                    x: 8; y: 8
                    width: parent.width - 16
                    Repeater {
                        model: viewer.columns
                        AppText {
                            required property var modelData
                            required property int index
                            width: cells.width
                            textStyle: AppTheme.textTheme.caption
                            textFormat: Text.PlainText
                            wrapMode: Text.WrapAnywhere
                            maximumLineCount: 4
                            elide: Text.ElideRight
                            text: modelData + " : " + rowBox.modelData[index]
                        }
                    }
                }
            }
        }
    }
}
