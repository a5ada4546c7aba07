pragma Singleton
import QtQuick
import Pexlo.Shell 1.0

// The theme in force: the light or the dark one, following the system.
QtObject {
    readonly property bool dark: AppShell.darkMode
    readonly property var _palette: AppShell.palette()
    readonly property color primaryColor: dark ? _palette.primaryColorDark : _palette.primaryColor
    readonly property color backgroundColor: dark ? _palette.backgroundColorDark : _palette.backgroundColor
    readonly property var textTheme: AppShell.textTheme(dark)
    // Both themes take their dividers from the dark swatch.
    readonly property color dividerColor: AppShell.swatchShade(true, dark ? 700 : 300)
    readonly property string fontFamily: AppShell.fontFamily
    readonly property color splashColor: dark ? Qt.rgba(1, 1, 1, 0.16) : Qt.rgba(0.31, 0.23, 0.73, 0.16)
    readonly property color hoverColor: dark ? Qt.rgba(1, 1, 1, 0.04) : Qt.rgba(0, 0, 0, 0.04)
    // A card or panel lying on the background.
    readonly property color surfaceColor: dark ? "#1e1e1e" : "#ffffff"

    // A shade of the swatch in force.
    function swatch(shade) { return AppShell.swatchShade(dark, shade) }
}
