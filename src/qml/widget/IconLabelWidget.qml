import QtQuick
import Pexlo 1.0

// An image and a label, side by side (Qt.Horizontal) or one above the other
// (Qt.Vertical), with an optional selected state: when `selectedValue` is given
// and equals `value`, it shows `selectedImage` (if any) and `selectedLabelStyle`.
// When `tappable`, a tap emits `tapped(value)`; otherwise the control ignores taps.
Item {
    id: control

    enum ContentOrder { ICON_FIRST, LABEL_FIRST }

    property var value
    property var selectedValue
    property ImageContent image: null
    property ImageContent selectedImage: null
    property string label
    property var labelStyle: null
    property var selectedLabelStyle: null
    property int axis: Qt.Horizontal
    property int contentOrder: IconLabelWidget.ContentOrder.ICON_FIRST
    property real spacing: 0
    // Space between the tap area's edge and the content.
    property real insets: 0
    property color focusColor: AppTheme.hoverColor
    property color hoverColor: AppTheme.hoverColor
    property color splashColor: AppTheme.splashColor
    property bool tappable: false

    signal tapped(var value)

    readonly property bool selected: selectedValue !== undefined && selectedValue !== null
                                     && selectedValue === value
    readonly property var currentLabelStyle: selected ? selectedLabelStyle : labelStyle

    implicitWidth: row.implicitWidth + 2 * insets
    implicitHeight: row.implicitHeight + 2 * insets

    InkWell {
        id: well
        anchors.fill: parent
        tappable: control.tappable
        focusColor: control.focusColor
        hoverColor: control.hoverColor
        splashColor: control.splashColor
        onTapped: control.tapped(control.value)
    }

    // The delegates and the parts read the control's ids. Qt 6.4 cannot load a
    // component bound to this file (pragma ComponentBehavior: Bound) with a Loader,
    // so the lint cannot tell that these ids are this file's own.
    // qmllint disable unqualified
    Grid {
        id: row
        anchors.centerIn: parent
        columns: control.axis === Qt.Horizontal ? 3 : 1
        horizontalItemAlignment: Grid.AlignHCenter
        verticalItemAlignment: Grid.AlignVCenter

        Repeater {
            model: control.contentOrder === IconLabelWidget.ContentOrder.ICON_FIRST
                   ? ["image", "gap", "label"] : ["label", "gap", "image"]
            delegate: Loader {
                required property string modelData
                sourceComponent: modelData === "image" ? imagePart : modelData === "gap" ? gapPart : labelPart
            }
        }
    }

    Component {
        id: imagePart
        ImageContentView {
            content: control.selected && control.selectedImage !== null ? control.selectedImage : control.image
        }
    }

    Component {
        id: gapPart
        Item {
            implicitWidth: control.axis === Qt.Horizontal ? control.spacing : 0
            implicitHeight: control.axis === Qt.Vertical ? control.spacing : 0
        }
    }

    Component {
        id: labelPart
        Text {
            text: control.label
            textFormat: Text.PlainText
            font.pixelSize: control.currentLabelStyle ? control.currentLabelStyle.size : AppTheme.textTheme.body1.size
            font.weight: control.currentLabelStyle ? control.currentLabelStyle.weight : AppTheme.textTheme.body1.weight
            color: control.currentLabelStyle ? control.currentLabelStyle.color : AppTheme.textTheme.body1.color
        }
    }
    // qmllint enable unqualified
}
