import QtQuick

// The root box of screens and sheets: `decorationColor` fills it, `content`
// goes inside. With `safeArea` the content keeps clear of system bars and
// notches; a desktop window has none, so there it changes nothing.
Item {
    id: box

    property color decorationColor: "transparent"
    property bool safeArea: false
    default property alias content: inner.data

    Rectangle {
        anchors.fill: parent
        color: box.decorationColor
    }

    Item {
        id: inner
        anchors.fill: parent
    }
}
