pragma Singleton
import QtQuick
import Pexlo.Shell 1.0

// The application's named colours, swatches and text themes (values from the
// C++ AppColors). switchThemeMode(light, dark) picks the variant for the theme in
// force; bindings that call it follow the system's appearance.
QtObject {
    readonly property var _palette: AppShell.palette()

    readonly property color transparencyColor: _palette.transparencyColor
    readonly property color colorElectricPurple: _palette.colorElectricPurple
    readonly property color colorBlackA70: _palette.colorBlackA70
    readonly property color colorBlackA85: _palette.colorBlackA85
    readonly property color colorAliceBlueA50: _palette.colorAliceBlueA50
    readonly property color colorAliceBlue: _palette.colorAliceBlue
    readonly property color colorBotticelli: _palette.colorBotticelli
    readonly property color colorRuby: _palette.colorRuby
    readonly property color colorWhiteSmoke: _palette.colorWhiteSmoke
    readonly property color colorNeroA85: _palette.colorNeroA85
    readonly property color colorNero: _palette.colorNero
    readonly property color colorBrinkPink: _palette.colorBrinkPink
    readonly property color colorOxfordBlueA70: _palette.colorOxfordBlueA70
    readonly property color colorOxfordBlue: _palette.colorOxfordBlue
    readonly property color colorHeather: _palette.colorHeather
    readonly property color colorBermudaGrey: _palette.colorBermudaGrey
    readonly property color colorPattensBlue: _palette.colorPattensBlue
    readonly property color yellowColor: _palette.yellowColor
    readonly property color whiteColorA85: _palette.whiteColorA85
    readonly property color whiteColor: _palette.whiteColor
    readonly property color pinkAccentColor: _palette.pinkAccentColor

    readonly property color primaryColor: _palette.primaryColor
    readonly property color primaryColorDark: _palette.primaryColorDark
    readonly property color backgroundColor: _palette.backgroundColor
    readonly property color backgroundColorDark: _palette.backgroundColorDark

    readonly property var textTheme: AppShell.textTheme(false)
    readonly property var textThemeDark: AppShell.textTheme(true)

    // Shades 50, 100, 200 … 900 of the light and the dark swatch.
    function themeColor(shade) { return AppShell.swatchShade(false, shade) }
    function themeColorDark(shade) { return AppShell.swatchShade(true, shade) }

    function switchThemeMode(light, dark) { return AppShell.darkMode ? dark : light }

    // An opaque colour from hex text (a keystore's pubHash gives its avatar colour).
    function parse(text) { return AppShell.parseColor(text) }
}
