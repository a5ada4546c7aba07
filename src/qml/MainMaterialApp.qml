import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pexlo 1.0
import "widget"
import "widget/overlay"
import "widget/screen_lock"

// The application: from the outside in, the deep-link receiver, the window with
// its light and dark themes and locales, the app-lock layer, and the navigator
// that shows the current route's screen. The first route is always "/".
ApplicationWindow {
    id: app

    width: 440
    height: 780
    minimumWidth: 400
    minimumHeight: 600
    visible: true
    title: AppShell.title
    color: AppTheme.backgroundColor
    font.family: AppTheme.fontFamily
    locale: Qt.locale(Localization.locale)

    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.primaryColor
    Material.accent: AppTheme.dark ? AppColors.themeColorDark(400) : AppColors.primaryColor
    Material.background: AppTheme.backgroundColor
    Material.foreground: AppTheme.textTheme.body1.color

    // The navigator that code without a screen of its own moves through.
    readonly property alias navigator: navigator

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
