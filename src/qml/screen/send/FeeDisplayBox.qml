import QtQuick
import Pexlo 1.0
import "../../widget"

// One fee option: its name, then the total fee, (unit price × gas) and the
// expected time. `option` is one map of SendSheetModel.feeOptions; none shows "-".
Column {
    id: box

    property var option: null
    // The name of the total fee's text (the chosen option's row has its own).
    property string totalObjectName: "feeTotal"

    spacing: 2

    AppText {
        width: parent.width
        text: box.option ? box.option.label : ""
        textStyle: AppTheme.textTheme.subtitle2
        wrapMode: Text.NoWrap
    }
    Row {
        spacing: 6
        AppText {
            objectName: box.totalObjectName
            text: box.option ? box.option.fee : "-"
            textStyle: AppTheme.textTheme.caption
            wrapMode: Text.NoWrap
        }
        Rectangle { width: 1; height: 10; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.dividerColor }
        AppText {
            text: box.option ? box.option.gas : "-"
            textStyle: AppTheme.textTheme.caption
            wrapMode: Text.NoWrap
        }
        Rectangle { width: 2; height: 10; anchors.verticalCenter: parent.verticalCenter; color: AppTheme.dividerColor }
        AppText {
            text: box.option ? box.option.time : "-"
            textStyle: AppTheme.textTheme.caption
            wrapMode: Text.NoWrap
        }
    }
}
