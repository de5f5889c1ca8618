import QtQuick 2.15
import "../BasicComponent"
import "../Config"

// A text field whose border follows press and hover.
ETextField {
    borderColor: pressed ? EConfig.ePressedBorderColor : hovered ? EConfig.eHoverBorderColor : EConfig.eInputFieldBorder
}
