import QtQuick
import QtQuick.Window

Window {
    width: 400
    height: 600
    minimumWidth: 400
    minimumHeight: 600
    visible: true
    title: "Pexlo"
}
