pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "../../widget"

// The history detail sheet: every stored detail of one transaction, one line per
// field and, last, the decoded listing. The close icon closes with "onClose",
// the close button without a result.
Item {
    id: sheet

    property int overlayId
    property var model
    property string type
    property var lines: []

    objectName: "historyDetailSheet"
    implicitHeight: card.implicitHeight

    component Glyph: Text {
        textFormat: Text.PlainText
        font.family: "Material Icons"
        // Icon names are ligatures: the style must not upper-case them.
        font.capitalization: Font.MixedCase
        font.pixelSize: 24
        color: AppTheme.textTheme.body1.color
    }

    Column {
        id: card
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(320, Math.min(400, sheet.width))
        padding: 16
        spacing: 16

        readonly property real innerWidth: width - leftPadding - rightPadding

        Item {
            width: card.innerWidth
            height: 40
            Glyph {
                id: titleIcon
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "description"
            }
            AppText {
                anchors.left: titleIcon.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                textStyle: AppTheme.textTheme.headline6
                color: AppTheme.textTheme.headline1.color
                text: qsTrId("history_detail_title")
            }
            Item {
                objectName: "historyDetailCloseIcon"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                Glyph { anchors.centerIn: parent; text: "close" }
                InkWell {
                    anchors.fill: parent
                    borderRadius: 16
                    onTapped: OverlayService.close(sheet.overlayId, "onClose")
                }
            }
        }

        Flickable {
            id: body
            objectName: "historyDetailBody"
            width: card.innerWidth
            height: Math.min(lineColumn.implicitHeight, Math.max(200, (sheet.Window.height || 600) / 2))
            contentHeight: lineColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // The lines keep clear of the scroll bar: a click on a copy or explorer
            // button never lands on the bar.
            ScrollBar.vertical: ScrollBar {
                id: bodyScrollBar
                objectName: "historyDetailScrollBar"
            }

            Column {
                id: lineColumn
                width: body.width - bodyScrollBar.implicitWidth
                spacing: 10
                Repeater {
                    model: sheet.lines
                    delegate: HistoryDetailLine {
                        required property var modelData
                        required property int index
                        objectName: "historyDetailLine_" + index
                        width: lineColumn.width
                        line: modelData
                        onButtonTapped: sheet.model.detailButton(modelData.button, modelData.explorer,
                                                                 modelData.buttonValue)
                    }
                }
            }
        }

        TextButton {
            objectName: "historyDetailClose"
            width: card.innerWidth
            filled: true
            text: qsTrId("close")
            onClicked: OverlayService.close(sheet.overlayId)
        }
    }
}
