import QtQuick
import QtWebEngine
import QtWebChannel
import Pexlo 1.0
import "../"

// The embedded page (with "open service pages inside Pexlo" on). Every
// navigation of the page goes to the handler's URL interceptor first; pages of
// the service origins get the bridge object "pexlo" and nothing else. The web
// channel lives in the view's own script world, out of the pages' reach; the
// document shown gets answers only once it has attached (see EmbeddedWebPage).
Item {
    id: root

    property string url
    property PlatformWebViewController controller: null
    property PlatformWebViewHandler handler: null
    property real additionalBottomPadding: 0

    readonly property alias webView: view
    readonly property alias page: page

    EmbeddedWebPage {
        id: page
        controller: root.controller
        handler: root.handler

        onRunJavaScript: (id, script) => view.runJavaScript(script, result => page.javaScriptResult(id, result))
        onGoBackRequested: view.goBack()
        onGoForwardRequested: view.goForward()
        onReloadRequested: view.reload()
        onLoadRequested: target => view.url = target
    }

    WebChannel {
        id: channel
        Component.onCompleted: channel.registerObjects({ "pexlo": page.bridge })
    }

    WebEngineView {
        id: view
        objectName: "webView"
        anchors.fill: parent
        webChannel: channel
        // The view's own script world: the channel and the bridge script live there.
        property int bridgeWorld: 0
        settings.javascriptEnabled: true
        settings.playbackRequiresUserGesture: false
        // Links of other schemes (ruvelant:) come to onNavigationRequested, which
        // hands them to the interceptor and never to the system.
        settings.unknownUrlSchemePolicy: WebEngineSettings.AllowAllUnknownUrlSchemes

        Component.onCompleted: {
            // Before the first load: the channel is never in the pages' world.
            view.bridgeWorld = WebEngineScript.ApplicationWorld;
            view.webChannelWorld = view.bridgeWorld;
            const bridge = WebEngine.script();
            bridge.name = "pexlo-bridge";
            bridge.sourceCode = page.bridgeScript;
            bridge.injectionPoint = WebEngineScript.DocumentCreation;
            bridge.worldId = WebEngineScript.ApplicationWorld;
            bridge.runsOnSubFrames = false;
            userScripts.insert(bridge);
            const pageSide = WebEngine.script();
            pageSide.name = "pexlo-page";
            pageSide.sourceCode = page.pageScript;
            pageSide.injectionPoint = WebEngineScript.DocumentCreation;
            pageSide.worldId = WebEngineScript.MainWorld;
            pageSide.runsOnSubFrames = false;
            userScripts.insert(pageSide);
            url = root.url.length > 0 ? root.url : page.defaultUrl;
        }

        onNavigationRequested: request => {
            if (request.navigationType !== WebEngineNavigationRequest.BackForwardNavigation
                    && request.navigationType !== WebEngineNavigationRequest.ReloadNavigation
                    && !page.acceptNavigation(request.url, request.isMainFrame,
                                              request.navigationType === WebEngineNavigationRequest.FormSubmittedNavigation)) {
                request.reject();
                return;
            }
            // The document shown is on its way out: no answers until the next one attaches.
            if (request.isMainFrame)
                page.navigationStarted();
        }
        onNewWindowRequested: request => page.newWindowRequested(request.requestedUrl)
        onLoadingChanged: info => {
            page.pageCanGoBack = view.canGoBack;
            page.pageCanGoForward = view.canGoForward;
            const address = info.url.toString();
            if (info.status === WebEngineView.LoadStartedStatus) {
                page.loadStarted(address, view.title);
                return;
            } else if (info.status === WebEngineView.LoadSucceededStatus) {
                page.loadStopped(address, view.title);
                if (root.additionalBottomPadding > 0)
                    view.runJavaScript("document.body.style.marginBottom=\"" + root.additionalBottomPadding.toFixed(1) + "px\"; void 0");
            } else if (info.status === WebEngineView.LoadFailedStatus) {
                page.loadFailed(address, info.errorCode, info.errorString);
            }
            view.attachAgain();
        }
        // After a load, the document shown attaches again if it may: one that a
        // load left in place (no content, a download, a stop) or brought back
        // from the history without creating it anew.
        function attachAgain() {
            view.runJavaScript("if (typeof pexloAttachAgain === 'function') pexloAttachAgain(); void 0",
                               view.bridgeWorld);
        }
        onLoadProgressChanged: page.progressChanged(view.loadProgress)
        onCanGoBackChanged: page.pageCanGoBack = view.canGoBack
        onCanGoForwardChanged: page.pageCanGoForward = view.canGoForward
        onJavaScriptConsoleMessage: (level, message) => page.consoleMessage(message)
        onFeaturePermissionRequested: (origin, feature) => {
            permission.origin = origin;
            permission.feature = feature;
            permission.visible = true;
        }
    }

    // A page's request for a device (camera, microphone, location…): granted
    // only when the user agrees.
    Rectangle {
        id: permission
        objectName: "permissionPrompt"
        property url origin
        property int feature: 0
        readonly property string featureName: ["notifications", "location", "microphone", "camera",
            "camera and microphone", "mouse lock", "screen", "screen and audio"][feature] || ""
        visible: false
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: column.implicitHeight + 32
        color: AppTheme.surfaceColor

        function answer(granted) {
            view.grantFeaturePermission(permission.origin, permission.feature, granted);
            permission.visible = false;
        }

        Column {
            id: column
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            AppText {
                width: parent.width
                text: qsTrId("web_permission_title")
                textFormat: Text.PlainText
                font.bold: true
            }
            AppText {
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: qsTrId("web_permission_message").replace("{origin}", String(permission.origin))
                      .replace("{resources}", permission.featureName)
            }
            Row {
                spacing: 8
                TextButton {
                    objectName: "permissionDeny"
                    text: qsTrId("web_permission_deny")
                    onClicked: permission.answer(false)
                }
                TextButton {
                    objectName: "permissionAllow"
                    filled: true
                    text: qsTrId("web_permission_allow")
                    onClicked: permission.answer(true)
                }
            }
        }
    }
}
