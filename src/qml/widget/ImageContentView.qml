import QtQuick
import Qt5Compat.GraphicalEffects
import Pexlo 1.0

// Shows an ImageContent or IconContent: a picture from the resources, a file or
// the network, an SVG drawn in its colour, or an icon glyph.
Item {
    id: view

    property ImageContent content: null

    readonly property bool sized: content !== null && content.size.width >= 0 && content.size.height >= 0
    readonly property bool tinted: content !== null && content.color.a > 0

    implicitWidth: sized ? content.size.width : (loader.item ? (loader.item as Item).implicitWidth : 0)
    implicitHeight: sized ? content.size.height : (loader.item ? (loader.item as Item).implicitHeight : 0)

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: view.content === null ? null
                       : view.content.type === ImageContentType.ICONS
                         ? (view.content.glyph !== "" ? glyph : box)
                         : picture
    }

    // The parts read the view's id. Qt 6.4 cannot load a component bound to this
    // file (pragma ComponentBehavior: Bound) with a Loader, so the lint cannot tell
    // that this id is this file's own.
    // qmllint disable unqualified
    Component {
        id: glyph
        Text {
            text: view.content.glyph
            textFormat: Text.PlainText
            font.family: "Material Icons"
            // Icon names are ligatures: the style must not upper-case them.
            font.capitalization: Font.MixedCase
            font.pixelSize: view.content.size.width
            color: view.content.color
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Component {
        id: box
        Rectangle {
            color: view.content.color
        }
    }

    Component {
        id: picture
        Item {
            implicitWidth: image.implicitWidth
            implicitHeight: image.implicitHeight

            Image {
                id: image
                anchors.fill: parent
                source: view.content.source
                asynchronous: view.content.type === ImageContentType.NETWORK_RASTER
                fillMode: view.content.type === ImageContentType.ASSET_VECTOR
                          || view.content.type === ImageContentType.NETWORK_RASTER
                          ? Image.PreserveAspectFit : Image.Stretch
                sourceSize: view.sized ? Qt.size(view.content.size.width * 2, view.content.size.height * 2)
                                       : undefined
                smooth: true
                visible: !view.tinted
            }

            ColorOverlay {
                anchors.fill: image
                source: image
                color: view.content.color
                visible: view.tinted
            }
        }
    }
    // qmllint enable unqualified
}
