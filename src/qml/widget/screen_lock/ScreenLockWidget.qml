import QtQuick

// The app-lock layer. Every route lies inside it; the PIN lock shows over them
// once the launch state allows it.
Item {
    id: layer

    default property alias content: routes.data

    Item {
        id: routes
        anchors.fill: parent
    }
}
