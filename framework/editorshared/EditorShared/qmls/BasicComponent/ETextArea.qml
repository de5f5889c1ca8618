import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Config"

TextField {
    property color backgroundColor: EConfig.textAreaBackGround

    font.family: EConfig.fontFamily
    font.weight: EConfig.fontWeight
    font.pixelSize: EConfig.textPixelSize
    color: EConfig.textColor
    placeholderTextColor: EConfig.ePlaceholderTextColor
    selectByMouse: true
    selectionColor: EConfig.eSelectedText
    background: Rectangle { color: backgroundColor }
}
