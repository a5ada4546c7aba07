pragma ComponentBehavior: Bound
import QtQuick
import Pexlo 1.0
import "../../widget"

// The top of both join pages: the close cross, the caption "new_create", and the
// page title beside the two-step indicator.
Column {
    id: header

    property string titleKey
    property int step: 1

    spacing: 8

    Item {
        width: 48
        height: 48
        objectName: "joinClose" + header.step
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
            borderRadius: 24
            onTapped: Navigator.pop()
        }
    }

    AppText {
        textStyle: AppTheme.textTheme.subtitle2
        color: AppColors.primaryColor
        text: qsTrId("new_create")
    }

    Item {
        width: header.width
        height: title.implicitHeight

        AppText {
            id: title
            anchors.left: parent.left
            anchors.right: steps.left
            anchors.rightMargin: 8
            textStyle: AppTheme.textTheme.headline5
            color: AppTheme.textTheme.headline1.color
            text: qsTrId(header.titleKey)
        }

        Row {
            id: steps
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Repeater {
                model: 2
                Rectangle {
                    id: stepMark
                    required property int index
                    width: 24
                    height: 24
                    radius: 12
                    color: index + 1 === header.step ? AppColors.primaryColor : AppTheme.dividerColor
                    Text {
                        anchors.centerIn: parent
                        text: String(stepMark.index + 1)
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: "white"
                    }
                }
            }
        }
    }
}
