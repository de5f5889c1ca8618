import QtQuick 2.15
import "qrc:/EditorShared/qmls"

// A label and its input field on one row.
Row {
    id: row

    property alias label: name.text
    property alias text: field.text
    property alias field: field

    signal editingFinished()

    spacing: 6

    EText {
        id: name
        width: 70
        height: field.height
    }
    ETextField {
        id: field
        width: 180
        onEditingFinished: row.editingFinished()
    }
}
