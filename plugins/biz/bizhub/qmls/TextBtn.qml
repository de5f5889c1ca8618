import QtQuick 2.7
import QtQuick.Controls 2.3

// The plug-in's small text button.
Rectangle {
    id: btnId

    property color eDialogBtn: "#323232"
    property color eDialogBtnHovered: "#1682f6"
    property color eDialogBtnSelected: "#1473e6"
    property color eDialogBtnBorder: "#ffffff"
    property color eDialogBtnText: "#ffffff"
    property string fontFamily: "微软雅黑"
    property int fontWeight: Font.Medium
    property int textPixelSize: 14
    property alias textItem: label
    property alias text: label.text
    property alias textAnchors: label.anchors
    property alias textColor: label.color
    property alias textHorizontalAlignment: label.horizontalAlignment
    property alias textVerticalAlignment: label.verticalAlignment
    property alias containsMouse: mouse.containsMouse
    property alias containsPress: mouse.pressed

    signal click()

    color: mouse.pressed ? eDialogBtnSelected : (mouse.containsMouse ? eDialogBtnHovered : eDialogBtn)
    border.width: mouse.containsMouse || mouse.pressed ? 0 : 1
    border.color: eDialogBtnBorder
    radius: 2

    Text {
        id: label
        anchors.centerIn: parent
        font.family: btnId.fontFamily
        font.weight: btnId.fontWeight
        font.pixelSize: btnId.textPixelSize
        color: btnId.eDialogBtnText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: btnId.click()
    }
}
