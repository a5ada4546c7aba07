import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "../../widget"

// The body of a document sheet: the title with its close cross, the document as
// rich text in a scrolling area, and "accept", which closes the sheet with true.
Item {
    id: sheet

    property int overlayId
    property string title
    property string content

    objectName: "termsSheet"
    // As tall as the sheet may be: the text scrolls inside (the sheet does not).
    readonly property bool fillsSheet: true
    implicitHeight: Window.window ? Window.window.height : 780
    height: parent ? parent.height : implicitHeight

    Item {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        height: 40

        Text {
            id: info
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "info"
            textFormat: Text.PlainText
            font.family: "Material Icons"
            // Icon names are ligatures: the style must not upper-case them.
            font.capitalization: Font.MixedCase
            font.pixelSize: 24
            color: AppColors.primaryColor
        }
        AppText {
            anchors.left: info.right
            anchors.leftMargin: 8
            anchors.right: close.left
            anchors.verticalCenter: parent.verticalCenter
            textStyle: AppTheme.textTheme.headline6
            color: AppTheme.textTheme.headline1.color
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            text: sheet.title
        }
        Item {
            id: close
            objectName: "termsSheetClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            Text {
                anchors.centerIn: parent
                text: "close"
                textFormat: Text.PlainText
                font.family: "Material Icons"
                // Icon names are ligatures: the style must not upper-case them.
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                color: AppTheme.textTheme.body1.color
            }
            InkWell {
                anchors.fill: parent
                borderRadius: 16
                onTapped: OverlayService.close(sheet.overlayId, undefined)
            }
        }
    }

    Flickable {
        id: scroller
        anchors.top: header.bottom
        anchors.bottom: accept.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar {}

        AppText {
            id: body
            objectName: "termsSheetText"
            width: scroller.width
            textStyle: AppTheme.textTheme.body1
            // The wallet's own bundled HTML documents (resources/raws), never a
            // text from outside: drawn as rich text.
            textFormat: Text.RichText
            text: sheet.content
        }
    }

    TextButton {
        id: accept
        objectName: "termsSheetAccept"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        height: 52
        filled: true
        text: qsTrId("accept")
        onClicked: OverlayService.close(sheet.overlayId, true)
    }
}
