import QtQuick
import Pexlo 1.0
import "../../widget"

// One transaction of the wallet detail: icon, title (amount, unit and kind) and
// time. The row's texts come from the view model's history model.
Item {
    id: row

    required property int index
    required property string icon
    required property string circleColor
    required property string title
    required property string time

    signal tapped()

    objectName: "historyRow_" + index
    height: 70

    Rectangle {
        id: circle
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        radius: 16
        visible: row.icon !== ""
        color: row.circleColor !== "" ? AppColors[row.circleColor] : "transparent"

        Text {
            anchors.centerIn: parent
            text: row.icon
            textFormat: Text.PlainText
            font.family: "Material Icons"
            // Icon names are ligatures: the style must not upper-case them.
            font.capitalization: Font.MixedCase
            font.pixelSize: 24
            color: AppColors.whiteColor
        }
    }

    Column {
        anchors.left: circle.visible ? circle.right : parent.left
        anchors.leftMargin: circle.visible ? 12 : 20
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        AppText {
            objectName: "historyRowTitle"
            width: parent.width
            textStyle: AppTheme.textTheme.subtitle1
            color: AppTheme.textTheme.headline2.color
            text: row.title
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
        AppText {
            objectName: "historyRowTime"
            width: parent.width
            textStyle: AppTheme.textTheme.caption
            text: row.time
            wrapMode: Text.NoWrap
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.right: parent.right
        anchors.rightMargin: 20
        height: 1
        color: AppTheme.dividerColor
        opacity: 0.5
    }

    InkWell {
        anchors.fill: parent
        onTapped: row.tapped()
    }
}
