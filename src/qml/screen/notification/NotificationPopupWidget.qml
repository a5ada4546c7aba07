import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "../../widget"

// The notice popup pager, shown in a dialog. With `showDismissButton` it offers
// "not today", which keeps the popups away until tomorrow.
Rectangle {
    id: pager

    property int overlayId: 0
    property var popups: []
    property bool showDismissButton: false
    property int index: 0

    readonly property var current: popups.length > 0 ? popups[index] : ({})

    implicitHeight: body.implicitHeight + 40
    radius: 16
    color: AppTheme.surfaceColor

    Column {
        id: body
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 14

        AppText {
            width: parent.width
            textStyle: AppTheme.textTheme.caption
            text: qsTrId("notice_title") + (pager.popups.length > 1 ? "  " + (pager.index + 1) + " / " + pager.popups.length : "")
        }

        // Notice texts come from the service: plain text only.
        AppText {
            width: parent.width
            textStyle: AppTheme.textTheme.headline6
            color: AppTheme.textTheme.headline1.color
            text: pager.current.title !== undefined ? String(pager.current.title) : ""
        }

        AppText {
            width: parent.width
            textStyle: AppTheme.textTheme.body1
            text: pager.current.contents !== undefined ? String(pager.current.contents) : ""
        }

        Row {
            anchors.right: parent.right
            spacing: 8
            visible: pager.popups.length > 1

            IconLabelWidget {
                width: 40; height: 40
                value: "previous"
                image: IconContent { icon: "chevron_left"; side: 24; color: AppTheme.textTheme.body1.color }
                tapAction: pager.index > 0 ? (value) => pager.index-- : null
                opacity: pager.index > 0 ? 1 : 0.4
            }
            IconLabelWidget {
                width: 40; height: 40
                value: "next"
                image: IconContent { icon: "chevron_right"; side: 24; color: AppTheme.textTheme.body1.color }
                tapAction: pager.index < pager.popups.length - 1 ? (value) => pager.index++ : null
                opacity: pager.index < pager.popups.length - 1 ? 1 : 0.4
            }
        }

        Flow {
            width: parent.width
            spacing: 10
            layoutDirection: Qt.RightToLeft

            TextButton {
                filled: true
                text: qsTrId("close")
                onClicked: OverlayService.close(pager.overlayId, false)
            }
            TextButton {
                visible: pager.showDismissButton
                text: qsTrId("do_not_show_me_today")
                onClicked: {
                    NoticePreferences.doNotShowMeToday()
                    OverlayService.close(pager.overlayId, true)
                }
            }
        }
    }
}
