import QtQuick 2.15
import QtQuick.Controls 2.15
import "../BasicComponent"
import "../Config"

// A search field with its icon; editFinished when editing ends.
Rectangle {
    id: root

    property alias text: field.text
    property alias field: field

    signal editFinished()

    implicitWidth: 200
    implicitHeight: 28
    color: EConfig.eInputFieldBackGround
    border.width: 1
    border.color: field.pressed ? EConfig.ePressedBorderColor
                                : field.hovered ? EConfig.eHoverBorderColor : EConfig.eInputFieldBorder

    Image {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        source: Qt.resolvedUrl("../../images/bar_ic_seach.png")
    }

    TextField {
        id: field
        anchors.left: icon.right
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        hoverEnabled: true
        selectByMouse: true
        placeholderText: "请输入关键字"
        placeholderTextColor: EConfig.ePlaceholderTextColor
        color: EConfig.eInputFieldText
        selectionColor: EConfig.eSelectedText
        font.family: EConfig.fontFamily
        font.pixelSize: EConfig.textPixelSize
        background: Item {}
        onEditingFinished: root.editFinished()
    }
}
