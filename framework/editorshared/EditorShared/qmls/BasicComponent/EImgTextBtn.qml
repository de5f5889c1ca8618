import QtQuick 2.15
import "../Config"

// An image and a text side by side.
Rectangle {
    id: root

    property alias imageSource: image.source
    property alias text: label.text
    property color eBorder: EConfig.eBorder
    property color eBackGround: EConfig.eBackGround

    signal click()

    implicitWidth: row.implicitWidth + 20
    implicitHeight: Math.max(row.implicitHeight, 28)
    color: eBackGround
    border.color: eBorder
    border.width: 1

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5

        Image {
            id: image
            anchors.verticalCenter: parent.verticalCenter
        }

        EText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.click()
    }
}
