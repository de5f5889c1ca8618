import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// A tool bar button: an icon over its name, marked while its tool runs.
Rectangle {
    id: button

    property alias text: label.text
    property string icon: ""
    property bool checked: false

    signal click()

    width: 56
    height: 48
    opacity: enabled ? 1 : 0.4
    color: checked ? EConfig.eSelectedBackGround : mouse.containsMouse ? EConfig.eBtnHovered : "transparent"

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 4
        source: button.icon === "" ? "" : "qrc:/EditorAddin/qmls/images1/" + button.icon + ".png"
    }
    EText {
        id: label
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 2
        font.pixelSize: 11
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.enabled
        onClicked: button.click()
    }
}
