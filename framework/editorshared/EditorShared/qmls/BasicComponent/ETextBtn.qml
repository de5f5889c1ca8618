import QtQuick 2.15

// A text button.
Rectangle {
    id: root

    property alias text: label.text
    property alias label: label
    property int textSize: 14
    property alias containsMouse: mouseArea.containsMouse
    property alias pressed: mouseArea.pressed

    signal click()
    signal doubleClicked()

    implicitWidth: label.implicitWidth + 20
    implicitHeight: 28
    color: "transparent"

    EText {
        id: label
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: root.textSize
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        enabled: root.enabled
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.click()
        onDoubleClicked: root.doubleClicked()
    }
}
