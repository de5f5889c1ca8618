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
        anchors.centerIn: parent
        spacing: 10
        EBusyIndicator { anchors.horizontalCenter: parent.horizontalCenter }
        EText {
            id: label
            anchors.horizontalCenter: parent.horizontalCenter
            text: "请稍候..."
        }
    }
}
