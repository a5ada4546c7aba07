import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pexlo 1.0
import "../../widget"

// The notice dialog: an information icon, the title and a close cross; the notice
// document as rich text (made safe beforehand: nothing in it loads), whose links
// go through the notice link dispatch; a full-width "close" at the bottom.
Item {
    id: viewer

    property int overlayId: 0
    property string title: ""
    property string html: ""

    implicitHeight: 520

    NoticePopupModel { id: links }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppText { text: "\u24D8"; textStyle: AppTheme.textTheme.headline6; color: AppTheme.primaryColor }
            AppText {
                objectName: "noticeDocumentTitle"
                Layout.fillWidth: true
                textStyle: AppTheme.textTheme.headline6
                font.bold: true
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: viewer.title
            }
            ToolButton {
                objectName: "noticeDocumentCross"
                text: "\u2715"
                onClicked: OverlayService.close(viewer.overlayId, undefined)
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollBar.vertical: ScrollBar {}
            Text {
                id: body
                objectName: "noticeDocumentBody"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.RichText
                font.pointSize: 14
                font.family: AppTheme.fontFamily
                color: AppTheme.textTheme.body1.color
                // Rich text takes the link colour from a style sheet.
                text: viewer.html.replace("</head>", "<style>a { color: " + AppTheme.primaryColor + "; }</style></head>")
                onLinkActivated: link => links.openDocumentLink(link)
            }
        }

        TextButton {
            objectName: "noticeDocumentClose"
            Layout.fillWidth: true
            filled: true
            text: qsTrId("close")
            onClicked: OverlayService.close(viewer.overlayId, undefined)
        }
    }
}
