pragma ComponentBehavior: Bound
import QtQuick
import Pexlo 1.0
import "../../widget"

// The intro: the introduction pages with their dots and arrows (only when there is
// more than one page to move between), and the two ways into the wallet, a
// keystore file ("import_keystore") or a new key ("new_create"). A new key kept
// from an earlier run is named above the buttons.
StatusBarSupportWidget {
    id: screen

    objectName: "introScreen"
    decorationColor: AppTheme.backgroundColor

    LifecycleState {
        id: lifecycle
        screenType: "Intro"
        viewWidth: screen.width
        viewHeight: screen.height
    }

    IntroModel {
        id: model
    }

    readonly property var pages: [{
        "title": "intro_page_01_title",
        "message": "intro_page_01_message",
        "image": "image://vector/vector_intro_page_01.svg"
    }]

    Rectangle {
        anchors.fill: parent
        color: AppTheme.backgroundColor
    }

    Item {
        id: pageArea
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: keptKey.top

        ListView {
            id: pager
            objectName: "introPager"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            boundsBehavior: Flickable.DragAndOvershootBounds
            highlightMoveDuration: 150
            currentIndex: model.currentPage
            clip: true
            model: screen.pages
            onCurrentIndexChanged: model.currentPage = currentIndex

            delegate: Item {
                id: page
                required property var modelData
                width: pager.width
                height: pager.height

                Column {
                    anchors.centerIn: parent
                    width: parent.width - 64
                    spacing: 16

                    Image {
                        readonly property real side: Math.min(screen.width, screen.height) / 2
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: side
                        height: side
                        sourceSize.width: side
                        sourceSize.height: side
                        // Tinted white in the dark theme.
                        source: AppTheme.dark ? page.modelData.image.replace(".svg", "_dark.svg") : page.modelData.image
                        fillMode: Image.PreserveAspectFit
                    }

                    AppText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textStyle: AppTheme.textTheme.headline5
                        color: AppColors.primaryColor
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                        text: qsTrId(page.modelData.title)
                    }

                    AppText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        textStyle: AppTheme.textTheme.body1
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        text: qsTrId(page.modelData.message)
                    }
                }
            }
        }

        Row {
            objectName: "introDots"
            visible: model.pageCount > 1
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            spacing: 8
            Repeater {
                model: model.pageCount
                Rectangle {
                    required property int index
                    width: 8
                    height: 8
                    radius: 4
                    color: index === model.currentPage ? AppColors.primaryColor : AppTheme.dividerColor
                }
            }
        }

        ArrowButton {
            objectName: "introBack"
            visible: model.pageCount > 1
            anchors.left: parent.left
            glyph: "chevron_left"
            onClicked: model.previousPage()
        }
        ArrowButton {
            objectName: "introForward"
            visible: model.pageCount > 1
            anchors.right: parent.right
            glyph: "chevron_right"
            onClicked: model.nextPage()
        }
    }

    component ArrowButton: Item {
        property string glyph
        signal clicked()
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        Text {
            anchors.centerIn: parent
            text: parent.glyph
            textFormat: Text.PlainText
            font.family: "Material Icons"
            // Icon names are ligatures: the style must not upper-case them.
            font.capitalization: Font.MixedCase
            font.pixelSize: 32
            color: AppTheme.textTheme.body1.color
        }
        InkWell {
            anchors.fill: parent
            borderRadius: 24
            onTapped: parent.clicked()
        }
    }

    // A new key kept from an earlier run, not in the wallet yet.
    AppText {
        id: keptKey
        objectName: "introKeptKey"
        visible: model.keptKeyName !== ""
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.bottomMargin: visible ? 16 : 0
        height: visible ? implicitHeight : 0
        horizontalAlignment: Text.AlignHCenter
        textStyle: AppTheme.textTheme.body2
        wrapMode: Text.WordWrap
        text: visible ? qsTrId("intro_kept_key").replace("{name}", model.keptKeyName) : ""
    }

    Row {
        id: buttons
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 64

        IntroButton {
            objectName: "introImport"
            width: buttons.width / 2
            text: qsTrId("import_keystore")
            filled: false
            onClicked: model.importKeystore()
        }
        IntroButton {
            objectName: "introNewCreate"
            width: buttons.width / 2
            text: qsTrId("new_create")
            filled: true
            onClicked: model.newCreate()
        }
    }

    component IntroButton: Item {
        id: button
        property string text
        property bool filled
        signal clicked()
        height: 64
        Rectangle {
            anchors.fill: parent
            color: button.filled ? AppColors.primaryColor
                                 : (AppTheme.dark ? AppColors.themeColorDark(800) : AppColors.whiteColor)
            Rectangle {
                width: parent.width
                height: 1
                color: AppTheme.dividerColor
            }
        }
        Text {
            anchors.fill: parent
            anchors.margins: 8
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            font.pixelSize: 18
            font.weight: Font.Medium
            textFormat: Text.PlainText
            text: button.text
            color: button.filled ? "white" : AppTheme.textTheme.body1.color
        }
        InkWell {
            anchors.fill: parent
            tappable: !model.busy
            onTapped: button.clicked()
        }
    }
}
