import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Config"

ToolTip {
    font.family: EConfig.fontFamily
    font.weight: EConfig.fontWeight
    font.pixelSize: EConfig.textPixelSize
}
