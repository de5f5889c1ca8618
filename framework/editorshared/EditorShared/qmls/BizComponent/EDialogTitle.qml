import QtQuick 2.15
import "../BasicComponent"
import "../Config"

// A dialog's title bar: its text, a drag area and a close button.
Rectangle {
    id: root

    property alias title: titleText.text

    signal click()
    signal move(real xOffset, real yOffset)

    implicitWidth: 200
    height: 30
    color: EConfig.eDialogTitle

    EText {
        id: titleText
        anchors.left: parent.left
        anchors.leftMargin: 15
        anchors.right: closeButton.left
        anchors.rightMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        color: EConfig.eDialogTitleText
    }

    EDragArea {
        anchors.left: parent.left
        anchors.right: closeButton.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        onMove: root.move(xOffset, yOffset)
    }

    EImageBtn {
        id: closeButton
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        imageSource: pressed ? Qt.resolvedUrl("../../images/head_title_ic_selected.png")
                             : containsMouse ? Qt.resolvedUrl("../../images/head_title_ic_hover.png")
                                             : Qt.resolvedUrl("../../images/head_title_ic_close.png")
        onClick: root.click()
    }
}
