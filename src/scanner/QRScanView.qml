pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtMultimedia
import Pexlo 1.0
import Pexlo.Scanner

// The camera QR scanner, shown in a bottom sheet: the camera fills it, a
// square cut-out marks where the code goes, and "cancel" closes it without a
// result. The first QR code closes it with its text (QrScanModel, fed with the
// camera's frames by QrScanFrames).
Item {
    id: page
    objectName: "qrScanView"

    property int overlayId: 0
    implicitHeight: 560

    QrScanModel {
        id: scanner
        onFinished: (result) => {
            camera.stop()
            OverlayService.close(page.overlayId, result)
        }
    }

    QrScanFrames {
        scanner: scanner
        // Qt 6.4's Multimedia describes no QVideoSink to the lint.
        videoSink: output.videoSink // qmllint disable
    }

    CaptureSession {
        camera: Camera {
            id: camera
            active: !scanner.closed
        }
        videoOutput: output
    }

    VideoOutput {
        id: output
        anchors.fill: parent
        fillMode: VideoOutput.PreserveAspectCrop
    }

    // The cut-out with its frame corners.
    Item {
        id: cutOut
        readonly property int side: scanner.cutOutSide(page.width, page.height)
        anchors.centerIn: parent
        width: side
        height: side
        Repeater {
            model: 4
            Item {
                required property int index
                width: 30
                height: 30
                x: index % 2 === 0 ? 0 : cutOut.width - 30
                y: index < 2 ? 0 : cutOut.height - 30
                rotation: [0, 90, 270, 180][index]
                Rectangle { width: 30; height: 4; radius: 2; color: AppColors.pinkAccentColor }
                Rectangle { width: 4; height: 30; radius: 2; color: AppColors.pinkAccentColor }
            }
        }
    }

    Button {
        objectName: "qrScanCancel"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        width: Math.max(100, implicitWidth)
        height: 48
        text: qsTrId("cancel")
        onClicked: scanner.cancel()
    }
}
