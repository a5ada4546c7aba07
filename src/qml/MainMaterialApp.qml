import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pexlo 1.0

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

    Component.onCompleted: body.active = true
}
