import QtQuick
import Pexlo 1.0

// One notice page: the picture covering the page, the title at the top left and
// the excerpt at the bottom right, both white with a soft shadow. A tap outside
// the two texts follows the notice's link (tapped()).
Item {
    id: page

    property var popup: ({})
    // The plain-text excerpt of the contents (NoticePopupModel.excerpt).
    property string excerpt: ""
    signal tapped()

    NoticePopupModel { id: rules }

    function field(name) {
        return popup && popup[name] !== undefined && popup[name] !== null ? String(popup[name]) : ""
    }

    // Under the texts, so a tap on them does not reach it.
    MouseArea {
        anchors.fill: parent
        onClicked: page.tapped()
    }

    Rectangle {
        anchors.fill: parent
        color: AppTheme.dark ? AppColors.themeColorDark(800) : AppColors.themeColor(100)
        visible: picture.status !== Image.Ready
    }
    Image {
        id: picture
        anchors.fill: parent
        // https pictures only.
        source: rules.pictureUrl(page.field("imageUrl"))
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        // The picture may fail; the page works without it.
    }

    component ShadowText: Item {
        property alias text: label.text
        property alias pointSize: label.font.pointSize
        property alias maximumLineCount: label.maximumLineCount
        property alias horizontalAlignment: label.horizontalAlignment
        implicitHeight: label.implicitHeight
        Text {
            x: 1; y: 1
            width: label.width
            text: label.text
            font: label.font
            color: AppColors.colorBlackA70
            wrapMode: label.wrapMode
            maximumLineCount: label.maximumLineCount
            elide: label.elide
            horizontalAlignment: label.horizontalAlignment
            textFormat: Text.PlainText
        }
        Text {
            id: label
            width: parent.width
            color: AppColors.whiteColor
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            textFormat: Text.PlainText
            font.family: AppTheme.fontFamily
        }
        // The texts keep their taps.
        MouseArea { anchors.fill: parent }
    }

    ShadowText {
        objectName: "noticeTitle"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16; rightMargin: 44 }
        pointSize: 12
        maximumLineCount: 1
        text: page.field("title")
    }
    ShadowText {
        objectName: "noticeExcerpt"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16; bottomMargin: 28 }
        pointSize: 16
        maximumLineCount: 3
        horizontalAlignment: Text.AlignRight
        text: page.excerpt
    }
}
