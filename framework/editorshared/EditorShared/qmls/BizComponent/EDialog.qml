import QtQuick 2.15
import "../BasicComponent"
import "../Config"

EPopup {
    background: Rectangle {
        color: EConfig.eDialogBackground
        border.width: 1
        border.color: EConfig.eDialogBorder
    }
}
