import QtQuick
import Pexlo 1.0
import "../"

// One web page. On this desktop: a panel with the page's address and a button
// that opens it in the system browser (the page opens there once when the view
// is first shown). With "open service pages inside Pexlo" on: the embedded
// view, whose navigations and calls reach `handler`.
Item {
    id: view

    property string url
    property PlatformWebViewController controller: null
    property PlatformWebViewHandler handler: null
    property real additionalBottomPadding: 0

    readonly property alias model: model

    LifecycleState {
        screenType: "PlatformWebView"
        viewWidth: view.width
        viewHeight: view.height
    }

    PlatformWebViewModel {
        id: model
        url: view.url
        controller: view.controller
        handler: view.handler
    }

    Component.onCompleted: model.start()

    Loader {
        id: embeddedLoader
        anchors.fill: parent
        active: model.embedded
        source: "MobileWebView.qml"
        onLoaded: {
            item.url = Qt.binding(() => view.url);
            item.controller = Qt.binding(() => view.controller);
            item.handler = Qt.binding(() => view.handler);
            item.additionalBottomPadding = Qt.binding(() => view.additionalBottomPadding);
        }
    }

    Item {
        objectName: "desktopPanel"
        anchors.fill: parent
        visible: !model.embedded

        Column {
            anchors.centerIn: parent
            spacing: 16

            AppText {
                objectName: "pageAddress"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, 320)
                text: view.url
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppTheme.textTheme.headline1.color
            }

            TextButton {
                objectName: "launchButton"
                anchors.horizontalCenter: parent.horizontalCenter
                filled: true
                text: qsTrId("wallet_launch_external_browser")
                onClicked: model.launch()
            }
        }
    }
}
