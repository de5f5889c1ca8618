import QtQuick 2.15

// One level of the new-project dialog's administrative regions: the regions
// of the model, the chosen one highlighted; a click reports the region.
ListView {
    id: list
    property var chosen: null
    signal picked(var region)
    y: 84
    width: 168
    height: 150
    clip: true
    delegate: Rectangle {
        objectName: "region_" + modelData.id
        width: list.width
        height: 26
        color: list.chosen && list.chosen.id === modelData.id ? "#3d7bf7" : "transparent"
        Text {
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            color: "white"
            text: modelData.name
        }
        MouseArea {
            anchors.fill: parent
            onClicked: list.picked(modelData)
        }
    }
}
