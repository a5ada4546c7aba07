pragma ComponentBehavior: Bound
import QtQuick
import Pexlo 1.0
import "../../widget"

// The coin order editor ("/coin_list_edit"): the shown coins above, the hidden
// ones below; tap to move a coin to the other grid, press 500 ms and drag to
// reorder; "save" writes the order and closes with 1. Logic:
// WalletCoinOrderEditState.
StatusBarSupportWidget {
    id: screen
    objectName: "walletCoinOrderEdit"

    decorationColor: AppTheme.backgroundColor
    safeArea: true

    LifecycleState {
        id: lifecycle
        screenType: "WalletCoinOrderEdit"
        applyingLandscapeWidth: 664
        viewWidth: screen.width
        viewHeight: screen.height
    }

    WalletCoinOrderEditState {
        id: editor
        onFinished: (result) => Navigator.pop(result)
    }
    property alias editorState: editor

    // The drag in progress.
    property Item dragTile: null
    property var pendingDrop: null
    readonly property alias dragProxy: proxy

    function tap(source, index) { editor.onTap(source, index) }
    function beginDrag(tile, x, y) {
        const at = tile.mapToItem(screen, 0, 0)
        proxy.coin = tile.coin
        proxy.x = at.x + x - 39
        proxy.y = at.y + y - 39
        dragTile = tile
        pendingDrop = null
        editor.onDragStart(tile.source, tile.index)
        proxy.Drag.active = true
    }
    function recordDrop(kind, target, index) {
        if (pendingDrop === null)
            pendingDrop = { kind: kind, target: target, index: index }
    }
    function endDrag() {
        const action = proxy.Drag.drop()
        proxy.Drag.active = false
        const drop = pendingDrop
        pendingDrop = null
        dragTile = null
        // Applied after the drop's own event: the grids are rebuilt by it.
        Qt.callLater(() => {
            if (action === Qt.IgnoreAction || drop === null)
                editor.onDragCancel()
            else if (drop.kind === "tile")
                editor.onDragEnd(drop.target, drop.index)
            else
                editor.onDropOnArea(drop.target)
        })
    }

    Rectangle {
        id: bar
        width: parent.width
        height: 64
        color: AppTheme.backgroundColor
        IconLabelWidget {
            id: back
            objectName: "walletOrderBack"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 56
            height: 56
            value: "back"
            image: IconContent { icon: "arrow_back"; side: 24; color: AppTheme.textTheme.headline6.color }
            tappable: true
            onTapped: Navigator.pop()
        }
        AppText {
            anchors.left: back.right
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            textStyle: AppTheme.textTheme.headline6
            color: AppTheme.textTheme.headline1.color
            text: qsTrId("wallet_order_editing_title")
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.dividerColor }
    }

    component CoinGrid: DropArea {
        id: area
        property int source
        property var tiles: []
        property Item host
        property WalletCoinOrderEditState state
        onDropped: (drop) => {
            area.host.recordDrop("area", area.source, -1)
            drop.accept(Qt.MoveAction)
        }
        GridView {
            id: grid
            objectName: area.source === WalletCoinOrderEditState.SELECTED_LIST ? "walletOrderSelectedGrid" : "walletOrderUnselectedGrid"
            anchors.fill: parent
            anchors.margins: 16
            clip: true
            interactive: !area.state.isDragging
            boundsBehavior: Flickable.DragAndOvershootBounds
            readonly property int columns: Math.max(1, Math.ceil(width / 96))
            cellWidth: width / columns
            cellHeight: cellWidth
            model: area.tiles
            delegate: Item {
                required property int index
                required property var modelData
                width: grid.cellWidth
                height: grid.cellHeight
                WalletCoinOrderListItem {
                    anchors.centerIn: parent
                    index: parent.index
                    source: area.source
                    coin: parent.modelData
                    isDragging: area.state.isDragging
                    editor: area.host
                }
            }
        }
    }

    Column {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: editor.loaded

        readonly property real gridHeight: (height - warning.height - saveBar.height) / 2

        CoinGrid {
            width: parent.width
            height: parent.gridHeight
            source: WalletCoinOrderEditState.SELECTED_LIST
            tiles: editor.selectedTiles
            host: screen
            state: editor
        }
        Rectangle {
            id: warning
            width: parent.width
            height: 40
            color: AppTheme.dark ? "#2a2a35" : "#f4f5fa"
            Row {
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 8
                Text {
                    text: "warning"
                    textFormat: Text.PlainText
                    font.family: "Material Icons"
                    // Icon names are ligatures: the style must not upper-case them.
                    font.capitalization: Font.MixedCase
                    font.pixelSize: 18
                    color: AppColors.colorBrinkPink
                }
                AppText {
                    width: parent.width - 26
                    wrapMode: Text.NoWrap
                    elide: Text.ElideRight
                    textStyle: AppTheme.textTheme.caption
                    text: qsTrId("wallet_order_editing_warning")
                }
            }
        }
        CoinGrid {
            width: parent.width
            height: parent.gridHeight
            source: WalletCoinOrderEditState.UNSELECTED_LIST
            tiles: editor.unselectedTiles
            host: screen
            state: editor
        }
        Rectangle {
            id: saveBar
            objectName: "walletOrderSave"
            width: parent.width
            height: 48
            color: AppColors.primaryColor
            AppText {
                anchors.centerIn: parent
                color: "white"
                textStyle: AppTheme.textTheme.button
                text: qsTrId("save")
            }
            InkWell {
                anchors.fill: parent
                onTapped: editor.save()
            }
        }
    }

    // What the pointer carries during a drag.
    Rectangle {
        id: proxy
        property var coin: ({ label: "", iconUrl: "", fixed: false })
        width: 78
        height: 78
        radius: 10
        visible: Drag.active
        color: AppTheme.surfaceColor
        border.width: 1
        border.color: AppTheme.dividerColor
        Drag.hotSpot.x: 39
        Drag.hotSpot.y: 39
        Drag.supportedActions: Qt.MoveAction
        Column {
            anchors.centerIn: parent
            spacing: 4
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 32
                height: 32
                sourceSize.width: 64
                sourceSize.height: 64
                source: proxy.coin.iconUrl !== "" ? proxy.coin.iconUrl : "qrc:/resources/images/vector/vector_ruv_icon_grey.svg"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: AppTheme.textTheme.body1.color
                text: proxy.coin.label
            }
        }
    }
}
