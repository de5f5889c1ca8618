import QtQuick 2.15
import "../BasicComponent"
import "../Config"

// A one-colour icon button whose background follows its state.
EOpacityImgBtn {
    property color btnColor: EConfig.eGridBackGround
    property color hoveredColor: EConfig.eBtnHovered
    property color selectedColor: EConfig.eBtnSelected
    property color disabledColor: EConfig.eDisabledBackground

    color: !enabled ? disabledColor : pressed ? selectedColor : containsMouse ? hoveredColor : btnColor
    border.width: 1
    border.color: EConfig.eGridBtnBorder
}
