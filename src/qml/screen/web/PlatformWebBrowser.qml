import QtQuick
import Pexlo 1.0
import "../../widget"
import "../../widget/web"

// The in-app browser: close button and title, the page, and back, refresh and
// forward. Route "/web_browser" with the argument url.
StatusBarSupportWidget {
    id: page

    property string url

    objectName: "webBrowserPage"
    decorationColor: AppTheme.backgroundColor
    safeArea: true
    focus: true

    LifecycleState {
        screenType: "PlatformWebBrowser"
        viewWidth: page.width
        viewHeight: page.height
    }

    PlatformWebBrowserModel { id: browser }

    // The system's back: a page back while there is one, else the screen closes.
    Keys.onBackPressed: event => { if (!browser.systemBack()) Navigator.pop(); }
    Keys.onEscapePressed: event => { if (!browser.systemBack()) Navigator.pop(); }
    // Alt+Left and the mouse's back button (DesktopBackKeys): a page back while
    // there is one; false lets the screen close.
    function navigateBack() { return browser.systemBack() }

    Rectangle {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: "transparent"

        IconLabelWidget {
            id: closeButton
            objectName: "browserClose"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            value: "close"
            image: IconContent { icon: "arrow_back"; side: 24; color: AppTheme.textTheme.body1.color }
            tappable: true
            onTapped: Navigator.pop()
        }

        AppText {
            id: titleText
            objectName: "browserTitle"
            anchors.left: closeButton.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            textStyle: AppTheme.textTheme.headline6
            textFormat: Text.PlainText
            text: browser.title.length > 0 ? browser.title : qsTrId("wallet_detail_homepage")
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            clip: true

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
    }

    PlatformWebView {
        anchors.top: topBar.bottom
        anchors.bottom: bottomBar.top
        anchors.left: parent.left
        anchors.right: parent.right
        url: page.url
        controller: browser.controller
        handler: browser.handler
        additionalBottomPadding: 0
    }

    Row {
        id: bottomBar
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        height: 48
        spacing: 24

        Repeater {
            model: [
                { name: "browserBack", icon: "arrow_back", enabled: () => browser.canGoBack, action: () => browser.goBack() },
                { name: "browserRefresh", icon: "refresh", enabled: () => true, action: () => browser.refresh() },
                { name: "browserForward", icon: "arrow_forward", enabled: () => browser.canGoForward, action: () => browser.goForward() }
            ]
            delegate: IconLabelWidget {
                id: button
                required property var modelData
                objectName: modelData.name
                width: 48
                height: 48
                readonly property bool active: modelData.enabled()
                value: modelData.name
                image: IconContent {
                    icon: button.modelData.icon
                    side: 24
                    color: button.active ? AppTheme.textTheme.body1.color : AppTheme.dividerColor
                }
                tappable: true
                onTapped: if (active) modelData.action()
            }
        }
    }
}
