import QtQuick
import Pexlo 1.0
import "../"

// The PDF page: a title bar (title, page indicator, close button) over the body,
// which shows "now_loading" while the document is fetched for the system's
// viewer. `closeRequested` tells whoever opened the page to close it.
StatusBarSupportWidget {
    id: page

    property url uri
    property string title: ""

    signal closeRequested()

    decorationColor: AppTheme.backgroundColor
    safeArea: true

    PdfViewModel {
        id: model
        uri: page.uri
        title: page.title
        onCloseRequested: page.closeRequested()
    }

    Component.onCompleted: model.start()

    Rectangle {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 64
        color: "transparent"

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: AppTheme.dividerColor
        }

        AppText {
            id: titleText
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.right: indicator.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            textStyle: AppTheme.textTheme.headline6
            text: model.title
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            clip: true

            // A title too long for the bar fades out at its end.
            Rectangle {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: 32
                visible: titleText.implicitWidth > titleText.width
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: "transparent" }
                    GradientStop { position: 1.0; color: AppTheme.backgroundColor }
                }
            }
        }

        AppText {
            id: indicator
            anchors.right: closeButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            textStyle: AppTheme.textTheme.body1
            wrapMode: Text.NoWrap
            text: model.pageIndicator
        }

        IconLabelWidget {
            id: closeButton
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            value: "close"
            image: IconContent { icon: "close"; side: 24; color: AppTheme.textTheme.body1.color }
            tappable: true
            onTapped: model.close()
        }
    }

    Item {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        AppText {
            anchors.centerIn: parent
            textStyle: AppTheme.textTheme.body1
            text: qsTrId("now_loading")
        }
    }
}
