import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Config"

TextField {
    property color borderColor: EConfig.eInputFieldBorder

    font.family: EConfig.fontFamily
    font.weight: EConfig.fontWeight
    font.pixelSize: EConfig.textPixelSize
    color: EConfig.eInputFieldText
    placeholderTextColor: EConfig.ePlaceholderTextColor
    selectByMouse: true
    selectionColor: EConfig.eSelectedText
    hoverEnabled: true
    background: Rectangle {
        color: EConfig.eInputFieldBackGround
        border.width: 1
        border.color: borderColor
    }
}
