import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Config"
import "../BizComponent"

// A combo box in the editor's colours; by default it lists the host's
// proInfoModel.appList by the role "eleText" (nothing in a host without one).
ComboBox {
    id: control

    property int fontSize: 12
    property int textLeftPadding: 10
    property int popHeigh: 80

    model: typeof proInfoModel !== "undefined" ? proInfoModel.appList : []
    textRole: "eleText"
    font.family: "微软雅黑"
    font.pixelSize: fontSize

    delegate: ItemDelegate {
        width: control.width
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole]
                                                                   : model[control.textRole])
                                   : modelData
            color: EConfig.textColor
            font: control.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            leftPadding: control.textLeftPadding
        }
        background: Rectangle {
            color: highlighted ? EConfig.eHoveredBackGround : EConfig.eBackGround
        }
    }

    indicator: Image {
        x: control.width - width - 8
        y: (control.height - height) / 2
        source: control.popup.visible ? Qt.resolvedUrl("../../images/ic_xiala_hover.png")
                                      : Qt.resolvedUrl("../../images/ic_xiala.png")
    }

    contentItem: Text {
        leftPadding: control.textLeftPadding
        rightPadding: control.indicator.width + 8
        text: control.displayText
        font: control.font
        color: EConfig.textColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 28
        color: control.pressed ? EConfig.eSelectedBackGround
                               : control.hovered ? EConfig.eHoveredBackGround : EConfig.eBackGround
        border.color: EConfig.eBorder
        border.width: 1
    }

    popup: Popup {
        y: control.height
        width: control.width
        height: Math.min(contentItem.contentHeight + 2, control.popHeigh)
        padding: 1

        contentItem: EScrollView {
            ListView {
                clip: true
                implicitHeight: contentHeight
                model: control.popup.visible ? control.delegateModel : null
                currentIndex: control.highlightedIndex
            }
        }

        background: Rectangle {
            color: EConfig.eBackGround
            border.color: EConfig.eBorder
        }
    }
}
