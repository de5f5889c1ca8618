import QtQuick 2.15
import "../Config"

Text {
    font.family: EConfig.fontFamily
    font.weight: EConfig.fontWeight
    font.pixelSize: EConfig.textPixelSize
    color: EConfig.textColor
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
}
