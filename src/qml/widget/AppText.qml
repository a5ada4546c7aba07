import QtQuick
import Pexlo 1.0

// Text in one style of the theme's text theme. Always plain text: texts that
// come from outside services are never read as markup.
Text {
    property var textStyle: AppTheme.textTheme.body1

    font.pixelSize: textStyle.size
    font.weight: textStyle.weight
    color: textStyle.color
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
}
