import QtQuick
import Pexlo 1.0
import "../../widget"

// One line of a history detail: a bullet and the label, and under it the value,
// right-aligned with an optional copy or explorer button, or (for the decoded
// listing) the mark-up over the full width. Values are plain text; the listing
// is styled text whose every run the view model has escaped.
Column {
    id: root

    // kind 0 plain, 1 with button, 2 listing; style 0 normal, 1 success, 2 warning;
    // button 1 copy, 2 explorer.
    property var line: ({})

    signal buttonTapped()

    spacing: 4

    Row {
        spacing: 6
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 5
            height: 5
            radius: 2.5
            color: AppTheme.textTheme.caption.color
        }
        AppText {
            width: root.width - 11
            textStyle: AppTheme.textTheme.caption
            text: qsTrId(root.line.labelKey || "")
            wrapMode: Text.NoWrap
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
        }
    }

    Item {
        visible: root.line.kind !== 2
        width: root.width
        height: Math.max(description.implicitHeight, root.line.kind === 1 ? 24 : 0)

        AppText {
            id: description
            objectName: "historyDetailValue"
            anchors.right: button.visible ? button.left : parent.right
            anchors.rightMargin: button.visible ? 4 : 0
            width: Math.min(implicitWidth, root.line.kind === 1 ? 320 : 360, parent.width - (button.visible ? 28 : 0))
            horizontalAlignment: Text.AlignRight
            font.pixelSize: 12
            font.weight: root.line.style > 0 ? Font.Bold : Font.Normal
            color: root.line.style === 1 ? AppTheme.primaryColor
                 : root.line.style === 2 ? AppColors.colorBrinkPink : AppTheme.textTheme.body1.color
            text: root.line.value || ""
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
        }

        Item {
            id: button
            objectName: "historyDetailButton"
            visible: root.line.kind === 1 && root.line.button > 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            Text {
                anchors.centerIn: parent
                text: root.line.button === 1 ? "content_copy" : "open_in_new"
                textFormat: Text.PlainText
                font.family: "Material Icons"
                // Icon names are ligatures: the style must not upper-case them.
                font.capitalization: Font.MixedCase
                font.pixelSize: 16
                color: AppTheme.dark ? AppColors.themeColorDark(200) : AppColors.primaryColor
            }
            InkWell {
                anchors.fill: parent
                borderRadius: 12
                onTapped: root.buttonTapped()
            }
        }
    }

    Text {
        objectName: "historyDetailListing"
        visible: root.line.kind === 2
        width: root.width
        // Styled text built from escaped runs only: no tag comes from the data.
        textFormat: Text.StyledText
        wrapMode: Text.WrapAnywhere
        font.pixelSize: 12
        color: AppTheme.textTheme.body1.color
        text: root.line.kind === 2 ? (root.line.value || "") : ""
    }
}
