import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Pexlo 1.0

// Shows what OverlayService asks for: bottom sheets and dialogs whose content
// closes them with OverlayService.close(overlayId, result), and the loading overlay
// and toasts above them (a send's reason or result shows over its open sheet),
// though under the app lock.
Item {
    id: host

    // --- bottom sheets and dialogs ---------------------------------------------------

    property var _open: ({})

    // The blur of open sheets behind the lock, made the first time the lock is on.
    property Component lockBlur: null
    function _prepareLockBlur() {
        if (AppLock.locked && lockBlur === null)
            lockBlur = Qt.createComponent(Qt.resolvedUrl("../screen_lock/LockBlur.qml"))
    }
    Component.onCompleted: {
        _prepareLockBlur()
        _prepareFeedback()
    }

    function _open_request(id, kind, content, properties, options) {
        const component = Qt.createComponent(content)
        if (component.status !== Component.Ready) {
            console.warn("overlay content " + content + " : " + component.errorString())
            OverlayService.close(id, undefined)
            return
        }
        const settings = {
            overlayId: id,
            transparent: options.transparent === true,
            inset: options.inset !== undefined ? options.inset : 24,
            dismissible: options.dismissible !== false
        }
        if (kind !== "sheet")
            settings.fullScreen = options.fullScreen === true
        const popup = _popupComponent(kind).createObject(host, settings)
        popup.lockBlur = Qt.binding(() => host.lockBlur)
        const props = Object.assign({ overlayId: id }, properties)
        const item = component.createObject(popup.bodyParent, props)
        if (item === null) {
            popup.destroy()
            OverlayService.close(id, undefined)
            return
        }
        popup.body = item
        _open[id] = popup
        popup.open()
    }

    // The sheet and the dialog, loaded the first time one of them is asked for.
    property var _popupComponents: ({})
    function _popupComponent(kind) {
        const file = kind === "sheet" ? "OverlaySheet.qml" : "OverlayDialog.qml"
        if (_popupComponents[file] === undefined)
            _popupComponents[file] = Qt.createComponent(Qt.resolvedUrl(file))
        return _popupComponents[file]
    }

    Connections {
        target: AppLock
        function onLockedChanged() { host._prepareLockBlur() }
    }

    Connections {
        target: OverlayService
        function onSheetRequested(id, kind, content, properties, options) {
            host._open_request(id, kind, content, properties, options)
        }
        function onSheetClosed(id) {
            const popup = host._open[id]
            if (popup === undefined)
                return
            delete host._open[id]
            popup.finished = true
            popup.close()
        }
    }

    // --- loading overlay and toasts -------------------------------------------------
    // Above the sheets (z 0) and under the lock (z 1000): both in the window's
    // overlay, so a send's reason or result shows over its open sheet.

    // Made the first time there is something to show, and kept: a start that
    // shows nothing does not load them (and the busy indicator they hold).
    Loader {
        id: feedback
        active: false
        sourceComponent: Item {
            id: feedbackLayer
            // False while the layer is made, so that the first showing fades in
            // as every later one does.
            property bool shown: false
            Component.onCompleted: shown = true

            Rectangle {
                id: mask
                objectName: "overlayMask"
                parent: Overlay.overlay
                anchors.fill: parent
                z: 900
                visible: opacity > 0
                opacity: feedbackLayer.shown && OverlayService.visible && OverlayService.maskType !== OverlayService.NoMask ? 1 : 0
                color: OverlayService.maskType === OverlayService.BlackMask ? Qt.rgba(0, 0, 0, 0.5) : "transparent"
                Behavior on opacity { NumberAnimation { duration: 200 } }

                MouseArea {
                    anchors.fill: parent
                    enabled: mask.visible
                    onClicked: OverlayService.tapOverlay()
                }
            }

            Rectangle {
                id: toast
                objectName: "overlayToast"
                parent: Overlay.overlay
                z: 901
                readonly property bool loading: OverlayService.kind === OverlayService.Loading
                anchors.horizontalCenter: parent.horizontalCenter
                y: OverlayService.position === OverlayService.Bottom ? parent.height - height - 48
                                                                     : (parent.height - height) / 2
                width: Math.min(parent.width - 64, Math.max(message.implicitWidth + 40, 140))
                height: content.implicitHeight + 32
                radius: 10
                color: Qt.rgba(0.1, 0.1, 0.1, 0.92)
                visible: opacity > 0
                opacity: feedbackLayer.shown && OverlayService.visible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }

                MouseArea {
                    anchors.fill: parent
                    onClicked: OverlayService.tapOverlay()
                }

                Column {
                    id: content
                    anchors.centerIn: parent
                    width: parent.width - 40
                    spacing: 10

                    BusyIndicator {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: toast.loading
                        running: visible
                        Material.accent: "white"
                        width: 40
                        height: 40
                    }

                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: !toast.loading && OverlayService.kind !== OverlayService.Toast
                        text: OverlayService.kind === OverlayService.Success ? "check_circle"
                            : OverlayService.kind === OverlayService.Error ? "error" : "info"
                        textFormat: Text.PlainText
                        font.family: "Material Icons"
                        // Icon names are ligatures: the style must not upper-case them.
                        font.capitalization: Font.MixedCase
                        font.pixelSize: 32
                        color: OverlayService.kind === OverlayService.Error ? AppColors.colorBrinkPink : "white"
                    }

                    Text {
                        id: message
                        width: parent.width
                        visible: text !== ""
                        text: OverlayService.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        color: "white"
                        font.pixelSize: 14
                    }

                    // The toast's link (a sent transaction in the explorer).
                    Text {
                        objectName: "overlayToastLink"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: OverlayService.linkUrl !== ""
                        text: OverlayService.linkText
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        font.underline: true
                        color: AppColors.themeColorDark(200)
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -6
                            cursorShape: Qt.PointingHandCursor
                            onClicked: OverlayService.activateLink()
                        }
                    }
                }
            }
        }
    }

    function _prepareFeedback() {
        if (OverlayService.visible)
            feedback.active = true
    }
    Connections {
        target: OverlayService
        function onOverlayChanged() { host._prepareFeedback() }
    }
}
