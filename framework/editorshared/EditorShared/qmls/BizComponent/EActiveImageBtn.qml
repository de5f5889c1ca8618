import QtQuick 2.15
import "../BasicComponent"

// An image button showing activedImg while active, else hoveredImg under the
// pointer, else inActivedImg.
EImageBtn {
    property bool isActived: false
    property url activedImg
    property url hoveredImg
    property url inActivedImg

    imageSource: isActived ? activedImg : containsMouse ? hoveredImg : inActivedImg
}
