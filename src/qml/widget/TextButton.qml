import QtQuick
import Pexlo 1.0

// A text button with the variable ink splash. `filled` gives it the primary
// colour as background. Tab reaches it while it is enabled; Enter, Return and
// Space press it then.
Item {
    id: button

    property string text
    property bool filled: false
    property bool enabledTap: true

    signal clicked()

    implicitWidth: Math.max(96, label.implicitWidth + 40)
    implicitHeight: 44
    opacity: enabledTap ? 1 : 0.5
    activeFocusOnTab: enabledTap

    Keys.onReturnPressed: if (enabledTap) clicked()
    Keys.onEnterPressed: if (enabledTap) clicked()
    Keys.onSpacePressed: if (enabledTap) clicked()

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: button.filled ? AppColors.primaryColor : "transparent"
        border.width: button.filled ? 0 : 1
        border.color: AppTheme.dividerColor
    }
    // The keyboard's place.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 10
        visible: button.activeFocus
        color: "transparent"
        border.width: 2
        border.color: AppTheme.dark ? AppColors.themeColorDark(200) : AppColors.primaryColor
    }

    InkWell {
        anchors.fill: parent
        borderRadius: 8
        tappable: button.enabledTap
        splashColor: button.filled ? Qt.rgba(1, 1, 1, 0.24) : AppTheme.splashColor
        onTapped: button.clicked()
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.textTheme.button.size
        font.weight: AppTheme.textTheme.button.weight
        color: button.filled ? AppTheme.textTheme.button.color
                             : (AppTheme.dark ? AppColors.themeColorDark(200) : AppColors.primaryColor)
    }
}
