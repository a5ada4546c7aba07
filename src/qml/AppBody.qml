import QtQuick
import QtQuick.Controls
import Pexlo 1.0
import "widget"
import "widget/overlay"
import "widget/screen_lock"

// What MainMaterialApp loads once the window carries its colours: the deep-link
// receiver, the app-lock layer, and the navigator that shows the current route's
// screen.
Item {
    readonly property alias navigator: navigator
    focus: true

    SchemeHandleableWidget {
        id: deepLinks
    }

    ScreenLockWidget {
        id: appLock
        anchors.fill: parent

        StackView {
            id: navigator
            anchors.fill: parent
            focus: true
        }

        // Loading and toasts lie between the routes and the lock.
        overlayLayer: OverlayHost {
            anchors.fill: parent
        }
    }

    Connections {
        target: Navigator
        function onPushRequested(route) {
            navigator.push(Navigator.screenOf(route), Navigator.propertiesOf(route))
        }
        function onReplaceRequested(route) {
            navigator.replace(Navigator.screenOf(route), Navigator.propertiesOf(route))
        }
        function onPopRequested() {
            navigator.pop()
        }
        function onResetRequested(route) {
            navigator.clear(StackView.Immediate)
            navigator.push(Navigator.screenOf(route), Navigator.propertiesOf(route), StackView.Immediate)
        }
    }

    Component.onCompleted: {
        AppShell.applyInkSplashFactories()
        Navigator.restart(Navigator.initialRoute)
    }
}
