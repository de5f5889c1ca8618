import QtQuick 2.15

// A one-colour icon button with a delayed tool tip.
Rectangle {
    id: root

    property alias imageSource: icon.imageSource
    property alias imageColor: icon.imageColor
    property alias icon: icon
    property alias containsMouse: mouseArea.containsMouse
    property alias pressed: mouseArea.pressed
    property string tipText: ""

    signal click()
    signal doubleClicked()

    color: "transparent"
    implicitWidth: icon.implicitWidth
    implicitHeight: icon.implicitHeight

    EOpacityImg {
        id: icon
        anchors.centerIn: parent
        width: implicitWidth
        height: implicitHeight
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
