import QtQuick
import Pexlo 1.0

// A screen whose content is still to come: the app bar with its title, and a
// short note in place of the content.
StatusBarSupportWidget {
    id: screen

    property string screenType
    property string titleKey
    property string icon: "construction"
    property alias applyingLandscapeWidth: lifecycle.applyingLandscapeWidth
    readonly property alias landscape: lifecycle.landscape

    decorationColor: AppTheme.backgroundColor

    LifecycleState {
        id: lifecycle
        screenType: screen.screenType
        viewWidth: screen.width
        viewHeight: screen.height
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 56
        color: AppTheme.dark ? AppColors.themeColorDark(900) : AppColors.whiteColor

        IconLabelWidget {
            id: back
            visible: Navigator.stack.length > 1
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 56
            height: 56
            value: "back"
            image: IconContent {
                icon: "arrow_back"
                side: 24
                color: AppTheme.textTheme.headline6.color
            }
            tappable: true
            onTapped: Navigator.pop()
        }

        AppText {
            anchors.left: back.visible ? back.right : parent.left
            anchors.leftMargin: back.visible ? 0 : 20
            anchors.verticalCenter: parent.verticalCenter
            textStyle: AppTheme.textTheme.headline6
            color: AppTheme.textTheme.headline1.color
            text: qsTrId(screen.titleKey)
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppTheme.dividerColor
        }
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        width: Math.min(parent.width - 64, 420)
        spacing: 12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            radius: 48
            color: AppTheme.dark ? AppColors.themeColorDark(800) : AppColors.themeColor(50)

            Text {
                anchors.centerIn: parent
                text: screen.icon
                textFormat: Text.PlainText
                font.family: "Material Icons"
                // Icon names are ligatures: the style must not upper-case them.
                font.capitalization: Font.MixedCase
                font.pixelSize: 44
                color: AppTheme.dark ? AppColors.themeColorDark(300) : AppColors.primaryColor
            }
        }

        Item { width: 1; height: 8 }

        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.textTheme.headline5
            color: AppTheme.textTheme.headline2.color
            text: qsTrId(screen.titleKey)
        }

        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: AppTheme.textTheme.body1
            text: qsTrId("placeholder_message")
        }
    }
}
