import QtQuick 2.15
import "../BasicComponent"

// A text that shows itself as a delayed tool tip and reports clicks.
EText {
    id: root

    property alias containsMouse: mouseArea.containsMouse

    signal clicked(var mouse)
    signal doubleClicked()

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked(mouse)
        onDoubleClicked: root.doubleClicked()
    }

    EToolTip {
        visible: mouseArea.containsMouse && root.text !== ""
        delay: 300
        text: root.text
    }
}
