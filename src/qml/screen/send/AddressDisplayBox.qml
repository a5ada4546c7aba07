import QtQuick
import Pexlo 1.0
import "../../widget"

// A keystore row: its name and its address on the coin's chain, each on one line
// and shrunk to fit. `entry` is one map of SendSheetModel.keystores.
Column {
    id: box

    property var entry: null

    spacing: 1

    AppText {
        width: parent.width
        text: box.entry ? box.entry.name : ""
        textStyle: AppTheme.textTheme.subtitle2
        wrapMode: Text.NoWrap
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 6
    }
    AppText {
        width: parent.width
        text: box.entry ? box.entry.address : ""
        textStyle: AppTheme.textTheme.caption
        wrapMode: Text.NoWrap
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 6
    }
}
