import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// A property's name and its value, read-only.
Row {
    property alias label: name.text
    property alias value: value.text

    spacing: 6

    EText {
        id: name
        width: 80
        color: EConfig.eTitleText
    }
    EText {
        id: value
        width: 170
    }
}
