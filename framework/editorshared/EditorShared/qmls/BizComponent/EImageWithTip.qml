import QtQuick 2.15
import "../BasicComponent"

// An image with a delayed tool tip that reports clicks.
Image {
    id: root

    property string tipText: ""
    property alias containsMouse: mouseArea.containsMouse

    signal clicked()
    signal doubleClicked()

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
        onDoubleClicked: root.doubleClicked()
    }

    EToolTip {
        visible: mouseArea.containsMouse && root.tipText !== ""
        delay: 300
        text: root.tipText
    }
}
