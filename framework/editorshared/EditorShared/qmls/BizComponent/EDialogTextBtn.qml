import QtQuick 2.15
import "../BasicComponent"
import "../Config"

// A dialog button.
ETextBtn {
    color: pressed ? EConfig.eDialogBtnSelected : containsMouse ? EConfig.eDialogBtnHovered : EConfig.eDialogBtn
    border.width: pressed || containsMouse ? 0 : 1
    border.color: EConfig.eDialogBtnBorder
    radius: 2
    opacity: enabled ? 1 : 0.6
    label.color: EConfig.eDialogBtnText
    label.font.weight: Font.DemiBold
}
