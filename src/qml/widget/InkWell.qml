import QtQuick
import Pexlo 1.0

// A tap area with the variable ink splash: a ripple grows from the touch point
// (quickly while the press lasts, then one pixel per millisecond once it is a
// tap) and fades. Without `tappable` it neither reacts nor ripples.
Item {
    id: well

    property bool tappable: true
    property bool containedInkWell: true
    property real borderRadius: 0
    property color splashColor: AppTheme.splashColor
    property color hoverColor: AppTheme.hoverColor
    property color focusColor: AppTheme.hoverColor

    signal tapped()

    activeFocusOnTab: tappable
    Keys.onSpacePressed: if (tappable) well.tapped()
    Keys.onReturnPressed: if (tappable) well.tapped()

    Rectangle {
        anchors.fill: parent
        radius: well.borderRadius
        color: !well.tappable ? "transparent"
             : area.containsMouse ? well.hoverColor
             : well.activeFocus ? well.focusColor : "transparent"
    }

    MouseArea {
        id: area

        property VariableInkSplash splash: null

        anchors.fill: parent
        enabled: well.tappable
        hoverEnabled: true
        cursorShape: well.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor

        onPressed: (mouse) => {
            splash = splashComponent.createObject(well, {
                position: Qt.point(mouse.x, mouse.y),
                color: well.splashColor,
                containedInkWell: well.containedInkWell,
                borderRadius: well.borderRadius
            })
            splash.start()
        }
        onReleased: {
            if (!splash)
                return
            if (containsMouse)
                splash.confirm()
            else
                splash.cancel()
            splash = null
        }
        onCanceled: {
            if (splash)
                splash.cancel()
            splash = null
        }
        onClicked: well.tapped()
    }

    Component {
        id: splashComponent
        VariableInkSplash {
            anchors.fill: parent
        }
    }
}
