import QtQuick 2.15
import "../BasicComponent"
import "../Config"

// A one-colour icon button whose background shows activity and hover.
EOpacityImgBtn {
    property bool isActived: false
    property color activedColor: EConfig.eSelectedBackGround
    property color hoveredColor: EConfig.eHoveredBackGround
    property color normalColor: EConfig.eBackGround

    color: isActived ? activedColor : containsMouse ? hoveredColor : normalColor
    border.width: 1
    border.color: EConfig.eHoverBorderColor
    radius: 2
}
