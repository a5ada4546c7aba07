import QtQuick
import Pexlo 1.0

// The deep-link receiver of the application: links handed to
// SchemeHandleableWidget::deliver() go through the URL interceptor; a failure
// shows the error overlay.
QtObject {
    readonly property DeepLinkReceiver receiver: DeepLinkReceiver {}
}
