import QtQuick 2.15

// Reports how far the pointer is dragged from where it was pressed, unless masked.
MouseArea {
    property bool mask: false
    property point pressPoint: Qt.point(0, 0)

    signal move(real xOffset, real yOffset)

    cursorShape: Qt.OpenHandCursor
    onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
    onPositionChanged: {
        if (pressed && !mask) move(mouse.x - pressPoint.x, mouse.y - pressPoint.y)
    }
}
