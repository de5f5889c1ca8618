import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Config"

RadioButton {
    id: control

    indicator: Image {
        x: 10
        y: (control.height - height) / 2
        opacity: control.enabled ? 1 : 0.7
        source: control.checked ? Qt.resolvedUrl("../../images/danxuan_xuanzhong.png")
                                : Qt.resolvedUrl("../../images/danxuan.png")
    }

    contentItem: Text {
        leftPadding: control.indicator.x + control.indicator.width + control.spacing
        text: control.text
        font.family: EConfig.fontFamily
        font.pixelSize: EConfig.textPixelSize
        color: control.enabled ? "white" : "#dddddd"
        verticalAlignment: Text.AlignVCenter
    }
}
