import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pexlo 1.0
import "../../../widget"

// The touch-speed test: a meter of the average taps per second, the average,
// the rate over the last second and its maximum, the time left, and the tap
// area. TouchSpeedTestState does the counting; this file only lays it out.
StatusBarSupportWidget {
    id: screen

    // How long one measurement runs, in milliseconds (from the route).
    property int measuringPeriod: 10000

    decorationColor: AppTheme.backgroundColor

    LifecycleState {
        id: lifecycle
        screenType: "TouchSpeedTest"
        viewWidth: screen.width
        viewHeight: screen.height
    }

    TouchSpeedTestState {
        id: tps
        objectName: "touchSpeedState"
        durationMilliseconds: screen.measuringPeriod
    }

    Component.onCompleted: tps.start()
    Component.onDestruction: tps.dispose()

    // A number with two decimals that rolls to each new value in 200 ms.
    component Counter: AppText {
        property real value: 0
        property string prefix: ""
        property string suffix: ""
        property real shown: value
        Behavior on shown { NumberAnimation { duration: 200; easing.type: Easing.Linear } }
        textFormat: Text.PlainText
        text: prefix + shown.toFixed(2) + suffix
    }

    Rectangle {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 64
        color: AppTheme.backgroundColor

        AppText {
            anchors { left: parent.left; leftMargin: 20; right: refresh.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
            textStyle: AppTheme.textTheme.headline6
            elide: Text.ElideRight
            maximumLineCount: 1
            text: qsTrId("easter_egg_touch_speed_test_title")
        }
        ToolButton {
            id: refresh
            objectName: "touchSpeedRefresh"
            anchors { right: close.left; verticalCenter: parent.verticalCenter }
            width: 40; height: 40
            text: "\u21BB"
            font.pixelSize: 20
            onClicked: tps.resetTapTrack()
        }
        ToolButton {
            id: close
            objectName: "touchSpeedClose"
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            width: 40; height: 40
            text: "\u2715"
            onClicked: Navigator.pop("onClose")
        }
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; margins: 16 }
        spacing: 12

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            Rectangle {
                id: meter
                anchors { left: zero.right; right: ten.left; margins: 8; verticalCenter: parent.verticalCenter }
                height: 32
                radius: 8
                color: AppTheme.dividerColor
                Rectangle {
                    objectName: "touchSpeedMeterFill"
                    height: parent.height
                    radius: 8
                    color: AppTheme.primaryColor
                    // Above 10 taps per second the meter stays full.
                    width: parent.width * Math.min(tps.averageRate, 100) / 100
                    Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.Linear } }
                }
                Counter {
                    anchors.centerIn: parent
                    textStyle: AppTheme.textTheme.subtitle1
                    color: tps.averageRate >= 50 ? AppColors.whiteColor : AppTheme.textTheme.body1.color
                    value: tps.averageRate / 10
                    prefix: qsTrId("easter_egg_touch_speed_test_meter") + " "
                    suffix: " " + qsTrId("easter_egg_touch_speed_test_meter_unit")
                }
            }
            AppText {
                id: zero
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                text: "0"
            }
            AppText {
                id: ten
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: "10"
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 16
            Counter {
                objectName: "touchSpeedAverage"
                value: tps.averageRate / 10
                prefix: qsTrId("easter_egg_touch_speed_test_meter_average") + " "
                suffix: " " + qsTrId("easter_egg_touch_speed_test_meter_unit")
            }
            Counter {
                objectName: "touchSpeedInstant"
                value: tps.instantRate / 10
                prefix: qsTrId("easter_egg_touch_speed_test_meter_instantaneous") + " "
                suffix: " " + qsTrId("easter_egg_touch_speed_test_meter_unit")
            }
            Counter {
                objectName: "touchSpeedMax"
                value: tps.maxInstantRate / 10
                prefix: qsTrId("easter_egg_touch_speed_test_meter_instantaneous_max") + " "
                suffix: " " + qsTrId("easter_egg_touch_speed_test_meter_unit")
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: AppTheme.dividerColor }

        Row {
            AppText { text: qsTrId("easter_egg_touch_speed_test_remain") }
            Counter { objectName: "touchSpeedRemain"; value: tps.remainTime; prefix: " "; suffix: " " }
            AppText { text: qsTrId("easter_egg_touch_speed_test_remain_seconds") }
        }

        Rectangle {
            id: tapArea
            objectName: "touchSpeedTapArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 16
            color: tapMouse.pressed ? AppTheme.splashColor : AppTheme.surfaceColor
            border.width: 1
            border.color: AppTheme.dividerColor

            AppText {
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textStyle: AppTheme.textTheme.headline5
                text: qsTrId("easter_egg_touch_speed_test_tap")
            }
            MouseArea {
                id: tapMouse
                anchors.fill: parent
                onPressed: tps.tapping()
                onClicked: {
                    if (!tps.running)
                        tps.initTapTrack()
                }
                onPressAndHold: tps.longPress()
            }
        }
    }
}
