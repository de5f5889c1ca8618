import QtQuick 2.15
import "../BasicComponent"
import "../Config"

// A transparent one-colour icon button whose icon colour follows its state.
EOpacityImgBtn {
    property color normalImgColor: EConfig.eOpacityImgColor
    property color hoveredImgColor: EConfig.eTitleTextActived
    property color selectedImgColor: EConfig.eSelectedText
    property color disabledImgColor: EConfig.eDisabledBackground

    color: "transparent"
    imageColor: !enabled ? disabledImgColor : pressed ? selectedImgColor : containsMouse ? hoveredImgColor : normalImgColor
}
