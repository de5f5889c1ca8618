import QtQuick 2.15
import QtGraphicalEffects 1.15
import "../Config"

// A one-colour icon: the image's alpha over a rectangle of imageColor.
OpacityMask {
    property alias imageSource: maskImage.source
    property color imageColor: EConfig.eOpacityImgColor

    implicitWidth: maskImage.implicitWidth
    implicitHeight: maskImage.implicitHeight
    source: colour
    maskSource: maskImage

    Rectangle {
        id: colour
        anchors.fill: parent
        color: parent.imageColor
        visible: false
    }

    Image {
        id: maskImage
        anchors.fill: parent
        visible: false
    }
}
