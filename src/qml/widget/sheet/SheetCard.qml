import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import ".."

// The card every wallet sheet shows: 320 to 400 logical pixels wide at the bottom
// centre, a title row (icon, title, close control) and the sheet's content below.
// A tap outside a field removes the keyboard focus.
Item {
    id: card

    property string icon: "info"
    property string title
    // Closing from the title row; the sheet decides what it closes with.
    signal closeRequested()
    default property alias content: body.data
    readonly property real cardWidth: Math.max(Math.min(width, 400), Math.min(width, 320))

    implicitHeight: column.implicitHeight + 16

    MouseArea {
        anchors.fill: parent
        onClicked: card.forceActiveFocus()
    }

    Column {
        id: column
        width: card.cardWidth
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 4
        spacing: 12

        Item {
            width: parent.width
            height: 40

            Text {
                id: iconText
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: card.icon
                textFormat: Text.PlainText
                font.family: "Material Icons"
                // Icon names are ligatures: the style must not upper-case them.
                font.capitalization: Font.MixedCase
                font.pixelSize: 24
                color: AppTheme.dark ? AppColors.themeColorDark(200) : AppColors.primaryColor
            }
            AppText {
                anchors.left: iconText.right
                anchors.leftMargin: 8
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                text: card.title
                textStyle: AppTheme.textTheme.headline6
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
            }
            ToolButton {
                id: closeButton
                objectName: "sheetClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "close"
                font.family: "Material Icons"
                // Icon names are ligatures: the style must not upper-case them.
                font.capitalization: Font.MixedCase
                font.pixelSize: 22
                onClicked: card.closeRequested()
            }
        }

        Column {
            id: body
            width: parent.width
            spacing: 12
        }
    }
}
