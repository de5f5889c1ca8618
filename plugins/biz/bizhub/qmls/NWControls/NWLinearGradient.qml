import QtQuick 2.7

// A horizontal rule that fades out towards both ends.
Rectangle {
    property color centreColor: "#1473e6"
    height: 1
    gradient: null
    Rectangle {
        anchors.centerIn: parent
        width: parent.height
        height: parent.width
        rotation: 90
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.5; color: centreColor }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
    color: "transparent"
}
