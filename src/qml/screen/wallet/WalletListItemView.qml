import QtQuick
import Pexlo 1.0
import "../../widget"

// Components of this file are made elsewhere (by a Loader, a StackView, a list
// header or a control's own delegate), which Qt 6.4 cannot do for a component bound
// to the file (pragma ComponentBehavior: Bound). So its components read the ids of
// this file unbound, and the lint cannot tell that they are its own (the lines
// between "qmllint disable unqualified" and "enable").

// One coin of the wallet list: the total over every keystore and its fiat
// value; expanded, one line per keystore. Texts from the service (names,
// symbols) are plain text.
Item {
    id: row
    objectName: "walletCoinRow_" + index

    required property int index
    required property string currencyId
    required property string name
    required property string symbolLabel
    required property string dappSymbol
    required property string iconUrl
    required property string totalBalanceText
    required property string totalFiatText
    required property string expandedFiatText
    required property string refreshNote
    required property bool expanded
    // The keystore lines: a list model updated in place.
    required property var keystores

    signal coinTapped(int row)
    signal keystoreTapped(int row, int keystoreIndex)

    // 0 collapsed, 1 expanded; a row made expanded opens from 0.
    property real progress: 0
    Component.onCompleted: progress = Qt.binding(() => row.expanded ? 1 : 0)
    Behavior on progress { NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }

    // Header, divider and one 60-pixel line per keystore.
    readonly property real expandedHeight: 84 + 1 + (keystores ? keystores.count * 60 : 0)
    implicitHeight: Math.max(64, expandedHeight * progress)
    height: implicitHeight

    component CoinIcon: Item {
        id: icon
        property string source
        property real side: 36
        width: side
        height: side
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "white"
        }
        Image {
            id: picture
            anchors.fill: parent
            anchors.margins: 2
            sourceSize.width: icon.side * 2
            sourceSize.height: icon.side * 2
            fillMode: Image.PreserveAspectFit
            source: icon.source
            visible: status === Image.Ready
        }
        Image {
            anchors.fill: parent
            sourceSize.width: icon.side * 2
            sourceSize.height: icon.side * 2
            source: "qrc:/resources/images/vector/vector_ruv_icon_grey.svg"
            visible: picture.status !== Image.Ready
        }
    }

    component Arrow: Text {
        text: "expand_less"
        textFormat: Text.PlainText
        font.family: "Material Icons"
        // Icon names are ligatures: the style must not upper-case them.
        font.capitalization: Font.MixedCase
        font.pixelSize: 24
        color: AppTheme.textTheme.caption.color
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: AppTheme.surfaceColor
        border.width: 1
        border.color: AppTheme.dividerColor
    }

    // Collapsed header.
    Item {
        id: collapsed
        objectName: "walletCoinHeader_" + row.index
        width: parent.width
        height: 64
        opacity: 1 - row.progress
        visible: opacity > 0

        CoinIcon {
            id: smallIcon
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            source: row.iconUrl
        }
        Column {
            anchors.left: smallIcon.right
            anchors.leftMargin: 12
            anchors.right: totals.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                width: parent.width
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                textStyle: AppTheme.textTheme.subtitle1
                text: row.name
            }
            AppText {
                width: parent.width
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                textStyle: AppTheme.textTheme.caption
                text: row.symbolLabel
            }
            AppText {
                objectName: "walletCoinRefreshNote_" + row.index
                visible: text !== ""
                width: parent.width
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                textStyle: AppTheme.textTheme.caption
                color: "#e53935"
                text: row.refreshNote
            }
        }
        Column {
            id: totals
            anchors.right: collapsedArrow.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(parent.width * 0.45, Math.max(balanceText.implicitWidth, fiatText.implicitWidth))
            AppText {
                id: balanceText
                objectName: "walletCoinTotal_" + row.index
                width: parent.width
                wrapMode: Text.NoWrap
                horizontalAlignment: Text.AlignRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                textStyle: AppTheme.textTheme.subtitle1
                text: row.totalBalanceText
            }
            AppText {
                id: fiatText
                objectName: "walletCoinFiat_" + row.index
                width: parent.width
                wrapMode: Text.NoWrap
                horizontalAlignment: Text.AlignRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                textStyle: AppTheme.textTheme.caption
                text: row.totalFiatText
            }
        }
        Arrow {
            id: collapsedArrow
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            rotation: 180
        }
        InkWell {
            anchors.fill: parent
            borderRadius: 12
            tappable: !row.expanded
            onTapped: row.coinTapped(row.index)
        }
    }

    // Expanded part, over the collapsed header: made when the row starts to open
    // and dropped once it has closed, so closed rows cost nothing for their
    // keystores. It is made a few items at a time (asynchronously), so a row with
    // many keystores opens without a pause; its height is known beforehand, so the
    // row grows smoothly meanwhile.
    Loader {
        id: expandedPart
        width: parent.width
        height: parent.height
        clip: true
        opacity: row.progress
        visible: row.progress > 0
        active: row.progress > 0
        asynchronous: true

        // qmllint disable unqualified
        sourceComponent: Column {
            id: expandedColumn
            width: expandedPart.width

            Item {
                id: expandedHeader
                objectName: "walletCoinExpandedHeader_" + row.index
                width: parent.width
                height: 84
                CoinIcon {
                    id: bigIcon
                    side: 48
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    source: row.iconUrl
                }
                Column {
                    anchors.left: bigIcon.right
                    anchors.leftMargin: 12
                    anchors.right: expandedArrow.left
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    AppText {
                        width: parent.width
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        textStyle: AppTheme.textTheme.headline6
                        text: row.name
                    }
                    AppText {
                        width: parent.width
                        wrapMode: Text.NoWrap
                        elide: Text.ElideRight
                        textStyle: AppTheme.textTheme.caption
                        text: row.symbolLabel
                    }
                    AppText {
                        width: parent.width
                        wrapMode: Text.NoWrap
                        horizontalAlignment: Text.AlignRight
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        textStyle: AppTheme.textTheme.subtitle1
                        text: row.totalBalanceText
                    }
                    AppText {
                        width: parent.width
                        wrapMode: Text.NoWrap
                        horizontalAlignment: Text.AlignRight
                        textStyle: AppTheme.textTheme.caption
                        text: row.expandedFiatText
                    }
                }
                Arrow {
                    id: expandedArrow
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                }
                InkWell {
                    anchors.fill: parent
                    borderRadius: 12
                    onTapped: row.coinTapped(row.index)
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: AppTheme.dividerColor
            }

            Repeater {
                model: row.keystores
                delegate: Item {
                    id: line
                    required property int index
                    required property string name
                    required property string balanceText
                    required property string address
                    required property string fiatText
                    objectName: "walletKeystoreLine_" + row.index + "_" + index
                    width: expandedColumn.width
                    height: 60

                    Column {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.right: lineArrow.left
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Item {
                            width: parent.width
                            height: keystoreName.implicitHeight
                            AppText {
                                id: keystoreName
                                anchors.left: parent.left
                                width: parent.width * 0.5
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                                text: line.name
                            }
                            AppText {
                                anchors.right: parent.right
                                width: parent.width * 0.5
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignRight
                                text: line.balanceText
                            }
                        }
                        Item {
                            width: parent.width
                            height: addressText.implicitHeight
                            AppText {
                                id: addressText
                                anchors.left: parent.left
                                width: parent.width - lineFiat.implicitWidth - 8
                                wrapMode: Text.NoWrap
                                elide: Text.ElideMiddle
                                textStyle: AppTheme.textTheme.caption
                                text: line.address
                            }
                            AppText {
                                id: lineFiat
                                anchors.right: parent.right
                                wrapMode: Text.NoWrap
                                textStyle: AppTheme.textTheme.caption
                                text: line.fiatText
                            }
                        }
                    }
                    Arrow {
                        id: lineArrow
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        rotation: 90
                    }
                    InkWell {
                        anchors.fill: parent
                        onTapped: row.keystoreTapped(row.index, line.index)
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
