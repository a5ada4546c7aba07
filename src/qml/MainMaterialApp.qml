import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pexlo 1.0
import "widget"
import "widget/overlay"
import "widget/screen_lock"

// The application inside the window (Main.qml): from the outside in, the
// deep-link receiver, the light and dark themes and locales, the app-lock layer,
// and the navigator that shows the current route's screen. The first route is
// always "/".
Page {
    id: app

    padding: 0
    focus: true
    font.family: AppTheme.fontFamily
    // Qt 6.4 describes no QLocale type to the lint, so it cannot type this property.
    locale: Qt.locale(Localization.locale) // qmllint disable type

    // The controls' colours are the window's, so that popups and dialogs (which
    // take theirs from the window) follow the theme too. Popups take their font
    // from the application's, which the shell sets to the same family.
    Binding {
        target: app.Window.window
        property: "Material.theme"
        value: AppTheme.dark ? Material.Dark : Material.Light
    }
    Binding {
        target: app.Window.window
        property: "Material.primary"
        value: AppTheme.primaryColor
    }
    Binding {
        target: app.Window.window
        property: "Material.accent"
        value: AppTheme.dark ? AppColors.themeColorDark(400) : AppColors.primaryColor
    }
    Binding {
        target: app.Window.window
        property: "Material.background"
        value: AppTheme.backgroundColor
    }
    Binding {
        target: app.Window.window
        property: "Material.foreground"
        value: AppTheme.textTheme.body1.color
    }

    // The navigator that code without a screen of its own moves through.
    readonly property Item navigator: body.item ? (body.item as AppBody).navigator : null

    // The application's elements are made once the window carries the colours
    // above: a popup takes the window's colours when it is made, and keeps them.
    Loader {
        id: body
        anchors.fill: parent
        focus: true
        active: false
        sourceComponent: Component {
            AppBody {}
        }
    }

    // The deep-link receiver, the app-lock layer and the navigator, made by `body`.
    component AppBody: Item {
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

    Component.onCompleted: body.active = true
}
