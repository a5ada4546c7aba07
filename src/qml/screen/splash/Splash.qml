import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pexlo 1.0
import "../../widget"

// The first screen: brings the local data up to date, then opens the intro or
// the wallet. A step that fails is shown with a retry; the splash then goes on
// with the data already stored.
StatusBarSupportWidget {
    id: screen

    decorationColor: AppTheme.backgroundColor

    LifecycleState {
        id: lifecycle
        screenType: "Splash"
        viewWidth: screen.width
        viewHeight: screen.height
    }

    SplashController {
        id: splash
    }

    Component.onCompleted: splash.start()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 400)

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200
            height: 200
            // Drawn at its shown size: Qt scales a sized vector image by the
            // screen's pixel ratio itself.
            sourceSize.width: 200
            sourceSize.height: 200
            fillMode: Image.PreserveAspectFit
            source: AppColors.switchThemeMode("image://vector/vector_splash_logo_light.svg",
                                              "image://vector/vector_splash_logo_dark.svg")
        }

        Item { width: 1; height: 20 }

        Column {
            width: parent.width
            visible: !splash.failed
            spacing: 10

            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: AppTheme.textTheme.caption
                text: splash.initialized ? qsTrId("initialize_complete") : qsTrId("initializing")
            }

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !splash.initialized
                running: visible
                width: 36
                height: 36
            }
        }

        Rectangle {
            id: failure
            width: parent.width
            visible: splash.failed
            height: visible ? failureContent.implicitHeight + 40 : 0
            radius: 12
            color: AppTheme.surfaceColor
            border.width: 1
            border.color: AppTheme.dividerColor

            Column {
                id: failureContent
                anchors.centerIn: parent
                width: parent.width - 40
                spacing: 12

                Row {
                    spacing: 10
                    Text {
                        text: "error_outline"
                        textFormat: Text.PlainText
                        font.family: "Material Icons"
                        // Icon names are ligatures: the style must not upper-case them.
                        font.capitalization: Font.MixedCase
                        font.pixelSize: 24
                        color: AppColors.colorRuby
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: AppTheme.textTheme.subtitle1
                        text: qsTrId("splash_step_failed")
                    }
                }

                AppText {
                    objectName: "splashFailedStep"
                    width: parent.width
                    textStyle: AppTheme.textTheme.body1
                    text: splash.failedStepKey === "" ? "" : qsTrId(splash.failedStepKey)
                }

                // The reason comes from outside services: plain text only.
                AppText {
                    width: parent.width
                    textStyle: AppTheme.textTheme.body2
                    text: splash.errorText
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }

                // A damaged database file: which one, what moving it aside means.
                AppText {
                    objectName: "splashDamagedFile"
                    width: parent.width
                    visible: splash.damagedFile !== ""
                    textStyle: AppTheme.textTheme.body1
                    text: (splash.damagedFileHeldKeystores ? qsTrId("splash_damaged_keystores")
                                                          : qsTrId("splash_damaged_file"))
                          .replace("{file}", splash.damagedFile)
                }

                Flow {
                    width: parent.width
                    spacing: 10

                    TextButton {
                        objectName: "splashMoveAside"
                        visible: splash.damagedFile !== ""
                        filled: true
                        text: qsTrId("splash_move_aside")
                        enabledTap: !splash.running
                        onClicked: splash.moveDamagedFileAside()
                    }
                    TextButton {
                        objectName: "splashRetry"
                        filled: splash.damagedFile === ""
                        text: qsTrId("retry")
                        enabledTap: !splash.running
                        onClicked: splash.retry()
                    }
                    TextButton {
                        objectName: "splashContinue"
                        visible: splash.canContinue
                        text: qsTrId("splash_continue")
                        enabledTap: !splash.running
                        onClicked: splash.continueWithStoredData()
                    }
                }

                AppText {
                    width: parent.width
                    visible: splash.canContinue && splash.secondsUntilContinue > 0
                    textStyle: AppTheme.textTheme.caption
                    text: qsTrId("splash_continue_countdown").replace("{seconds}", splash.secondsUntilContinue)
                }
            }
        }
    }
}
