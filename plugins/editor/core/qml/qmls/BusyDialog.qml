import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// A busy box over the whole editor while a long step runs.
Rectangle {
    id: busy

    property alias text: label.text

    objectName: "busyDialog"
    anchors.fill: parent
    color: "#80000000"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }
    Column {
        id: column
        anchors.centerIn: parent
        spacing: 10
        // By id: while the editor is torn down the children lose their parent first.
        EBusyIndicator { anchors.horizontalCenter: column.horizontalCenter }
        EText {
            id: label
            anchors.horizontalCenter: column.horizontalCenter
            text: "请稍候..."
        }
    }
}
