import QtQuick 2.15
import "../BasicComponent"
import "../Config"

// An image button whose image follows its state.
EImageBtn {
    property url img
    property url hoveredImg
    property url selectedImg
    property url disabledImg

    imageSource: !enabled ? disabledImg : pressed ? selectedImg : containsMouse ? hoveredImg : img
    color: "transparent"
    border.width: 1
    border.color: EConfig.eHoverBorderColor
    radius: 2
}
