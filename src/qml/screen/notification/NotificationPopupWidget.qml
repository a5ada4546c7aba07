import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "../../widget"

// Components of this file are made elsewhere (by a Loader, a StackView, a list
// header or a control's own delegate), which Qt 6.4 cannot do for a component bound
// to the file (pragma ComponentBehavior: Bound). So its components read the ids of
// this file unbound, and the lint cannot tell that they are its own (the lines
// between "qmllint disable unqualified" and "enable").

// The notice popup: a pager of the notices (picture, title, excerpt), arrows,
// dots and a close cross, above a button bar with "close" and, from the splash,
// "do not show me today". 300 wide, scaled down in a smaller window. Shown in a
// transparent dialog; NoticePopupModel follows the links.
Item {
    id: widget

    property int overlayId: 0
    property var popups: []
    property bool showDismissButton: false
    // The page at the centre of the pager, which the dots show.
    readonly property int currentPage: pager.currentIndex

    readonly property real contentScale: Math.min(1, width / content.width)
    implicitWidth: content.width
    implicitHeight: content.height * contentScale

    NoticePopupModel {
        id: notices
        onCloseRequested: widget.close()
    }

    function close() {
        OverlayService.close(widget.overlayId, undefined)
    }

    Item {
        id: content
        objectName: "noticePopup"
        width: 300
        height: 448
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        transformOrigin: Item.Top
        scale: widget.contentScale

        Rectangle {
            id: pagerBox
            width: parent.width
            height: 400
            radius: 12
            clip: true
            color: AppTheme.surfaceColor

            SwipeView {
                id: pager
                objectName: "noticePager"
                anchors.fill: parent
                clip: true
                // A bounce at either end; the arrows move in 150 ms.
                Component.onCompleted: {
                    contentItem.boundsBehavior = Flickable.DragAndOvershootBounds
                    contentItem.highlightMoveDuration = 150
                }
                // qmllint disable unqualified
                Repeater {
                    model: widget.popups
                    PopupWidget {
                        id: noticePage
                        required property int index
                        required property var modelData
                        objectName: "noticePage_" + index
                        popup: modelData
                        excerpt: notices.excerpt(modelData.contents !== undefined && modelData.contents !== null ? String(modelData.contents) : "")
                        onTapped: notices.openLink(noticePage.modelData)
                    }
                }
                // qmllint enable unqualified
            }

            // Arrow buttons on the desktop.
            component Arrow: RoundButton {
                width: 36; height: 36
                anchors.verticalCenter: parent.verticalCenter
                flat: true
                palette.buttonText: AppColors.whiteColor
                font.pixelSize: 22
            }
            function moveTo(page) {
                if (page >= 0 && page < pager.count)
                    pager.currentIndex = page
            }
            Arrow {
                objectName: "noticePrevious"
                anchors.left: parent.left
                visible: pager.count > 1
                text: "\u2039"
                onClicked: pagerBox.moveTo(pager.currentIndex - 1)
            }
            Arrow {
                objectName: "noticeNext"
                anchors.right: parent.right
                visible: pager.count > 1
                text: "\u203A"
                onClicked: pagerBox.moveTo(pager.currentIndex + 1)
            }

            // qmllint disable unqualified
            PageIndicator {
                objectName: "noticeDots"
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 8 }
                count: pager.count
                currentIndex: pager.currentIndex
                delegate: Rectangle {
                    width: 8; height: 8; radius: 4
                    color: index === pager.currentIndex ? AppTheme.primaryColor : AppColors.colorAliceBlue
                }
            }
            // qmllint enable unqualified

            RoundButton {
                objectName: "noticeCross"
                anchors { top: parent.top; right: parent.right; margins: 4 }
                width: 36; height: 36
                flat: true
                text: "\u2715"
                palette.buttonText: AppColors.whiteColor
                onClicked: widget.close()
            }
        }

        Row {
            anchors { top: pagerBox.bottom; right: parent.right }
            height: 48
            spacing: 16
            layoutDirection: Qt.LeftToRight

            TextButton {
                objectName: "noticeDoNotShowToday"
                anchors.verticalCenter: parent.verticalCenter
                visible: widget.showDismissButton
                text: qsTrId("do_not_show_me_today")
                filled: true
                onClicked: notices.doNotShowMeToday()
            }
            TextButton {
                objectName: "noticeClose"
                anchors.verticalCenter: parent.verticalCenter
                text: qsTrId("close")
                filled: true
                onClicked: widget.close()
            }
        }
    }
}
