import QtQuick 2.15
import "../BasicComponent"

// A text field with an image at its right end that follows press and hover.
ETextField {
    id: field

    property url img
    property url hoveredImg
    property url pressedImg

    rightPadding: icon.width + 20

    Image {
        id: icon
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        source: field.pressed ? field.pressedImg : field.hovered ? field.hoveredImg : field.img
    }
}
