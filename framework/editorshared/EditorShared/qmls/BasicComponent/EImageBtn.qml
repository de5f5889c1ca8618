import QtQuick 2.15

// An image button with a delayed tool tip.
Rectangle {
    id: root

    property alias imageSource: image.source
    property alias image: image
    property alias containsMouse: mouseArea.containsMouse
    property alias pressed: mouseArea.pressed
    property string tipText: ""

    signal click()
    signal doubleClicked()

    color: "transparent"
    implicitWidth: image.implicitWidth
    implicitHeight: image.implicitHeight

    Image {
        id: image
        anchors.centerIn: parent
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.click()
        onDoubleClicked: root.doubleClicked()
    }

    EToolTip {
        visible: mouseArea.containsMouse && root.tipText !== ""
        delay: 300
        text: root.tipText
    }
}
