import QtQuick 2.15

// Follows the pointer over its parent and passes every mouse and wheel event
// on to the items beneath. pressing is true from a press until the pointer
// moves with no button held or leaves.
MouseArea {
    property bool pressing: false

    anchors.fill: parent
    hoverEnabled: true
    propagateComposedEvents: true
    onPressed: {
        pressing = true
        mouse.accepted = false
    }
    onPositionChanged: {
        if (mouse.buttons === Qt.NoButton) pressing = false
        mouse.accepted = false
    }
    onExited: pressing = false
    onReleased: mouse.accepted = false
    onClicked: mouse.accepted = false
    onDoubleClicked: mouse.accepted = false
    onPressAndHold: mouse.accepted = false
    onWheel: wheel.accepted = false
}
