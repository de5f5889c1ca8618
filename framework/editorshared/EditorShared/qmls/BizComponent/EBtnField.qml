import QtQuick 2.15
import "../BasicComponent"
import "../Config"

// A text field with an image button at its right end.
ETextField {
    id: field

    property alias btn: button

    signal btnClick()

    rightPadding: button.width + 20
    borderColor: pressed ? EConfig.ePressedBorderColor : hovered ? EConfig.eHoverBorderColor : EConfig.eInputFieldBorder

    EHoverImageBtn {
        id: button
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.top: parent.top
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        width: height
        img: Qt.resolvedUrl("../../images/pop_box_ic_file.png")
        hoveredImg: Qt.resolvedUrl("../../images/pop_box_ic_file_hover.png")
        selectedImg: Qt.resolvedUrl("../../images/pop_box_ic_file_hover.png")
        disabledImg: Qt.resolvedUrl("../../images/pop_box_ic_file.png")
        onClick: field.btnClick()
    }
}
