import QtQuick
import Pexlo 1.0

// The window of the application, in the theme's background colour. The
// application itself (MainMaterialApp.qml: the controls, the app lock, the
// navigator and its screens) is loaded into it when `contentActive` is set, so
// that the window can appear before it is built. It loads no picture of its
// own: the splash's logo is drawn in the bundled font, loaded with the screens.
Window {
    id: window

    width: 440
    height: 780
    minimumWidth: 400
    minimumHeight: 600
    visible: true
    title: AppShell.title
    color: AppTheme.backgroundColor

    // Set by the shell: at once, or right after the window's first frame.
    property bool contentActive: false
    // The navigator that code without a screen of its own moves through.
    readonly property Item navigator: content.item ? (content.item as MainMaterialApp).navigator : null

    Loader {
        id: content
        anchors.fill: parent
        focus: true
        active: window.contentActive
        source: "MainMaterialApp.qml"
    }
}
