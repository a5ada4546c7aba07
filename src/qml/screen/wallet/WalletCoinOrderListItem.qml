import QtQuick
import Pexlo 1.0

// One coin tile of the coin order editor: the icon and the symbol label. A
// fixed tile takes no tap, drag or drop. A movable tile is tapped, dragged
// after a 500 ms press, and takes drops (reported to `editor`).
Item {
    id: tile

    property int index
    property int source // WalletCoinOrderEditState.SELECTED_LIST or UNSELECTED_LIST
    property var coin
    property bool isDragging: false
    property Item editor // the screen: beginDrag(tile, x, y), drops recorded
    // (It cannot be typed as WalletCoinOrderEdit, which makes these tiles: QML refuses
    // a cycle of types. The lines that call it are exempt from the type check.)

    readonly property bool isFixed: coin.fixed
    readonly property bool beingDragged: isDragging && editor && editor.dragTile === tile // qmllint disable type

    objectName: "walletOrderTile_" + source + "_" + index
    width: 72
    height: 72

    Rectangle {
        anchors.fill: parent
        radius: 10
        visible: tile.isFixed || tile.beingDragged
        color: tile.beingDragged ? "#d6e6ff" : (AppTheme.dark ? "#3a3a48" : "#5f6472")
    }

    Item {
        id: content
        anchors.fill: parent
        opacity: tile.isDragging && !tile.isFixed ? 0.25 : 1

        Rectangle {
            id: iconCircle
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: 32
            height: 32
            radius: 16
            color: "white"
            Image {
                id: picture
                anchors.fill: parent
                anchors.margins: 2
                sourceSize.width: 64
                sourceSize.height: 64
                source: tile.coin.iconUrl
                visible: status === Image.Ready
            }
            Image {
                anchors.fill: parent
                sourceSize.width: 64
                sourceSize.height: 64
                source: "qrc:/resources/images/vector/vector_ruv_icon_grey.svg"
                visible: picture.status !== Image.Ready
            }
        }
        Text {
            anchors.top: iconCircle.bottom
            anchors.topMargin: 6
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 4
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: tile.isFixed ? "white" : AppTheme.textTheme.body1.color
            text: tile.coin.label
        }
    }

    DropArea {
        anchors.fill: parent
        enabled: !tile.isFixed
        onDropped: (drop) => {
            tile.editor.recordDrop("tile", tile.source, tile.index)
            drop.accept(Qt.MoveAction)
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: !tile.isFixed
        pressAndHoldInterval: 500
        property bool dragging: false
        onClicked: if (!dragging && !tile.isDragging) tile.editor.tap(tile.source, tile.index) // qmllint disable type
        onPressAndHold: (mouse) => {
            if (tile.isDragging)
                return
            dragging = true
            tile.editor.beginDrag(tile, mouse.x, mouse.y)
            drag.target = tile.editor.dragProxy
        }
        onReleased: {
            if (!dragging)
                return
            dragging = false
            drag.target = null
            tile.editor.endDrag() // qmllint disable type
        }
        onCanceled: {
            if (!dragging)
                return
            dragging = false
            drag.target = null
            tile.editor.endDrag() // qmllint disable type
        }
    }
}
