import QtQuick 2.15

// "工程楼层": the real floors of the chosen attached model; a double-click
// matches an unmarked floor to the current custom floor or frees a marked one.
Rectangle {
    id: column

    property var ctrl: null

    color: "#1f2330"

    Text {
        x: 8
        y: 6
        color: "#b0b6c4"
        text: "工程楼层"
    }
    ListView {
        objectName: "floorProjList"
        y: 28
        width: parent.width
        height: parent.height - 28
        clip: true
        model: column.ctrl ? column.ctrl.seletedProjFloor : []
        delegate: Rectangle {
            objectName: "projFloor_" + modelData.floorName
            width: ListView.view.width
            height: 26
            color: modelData.isMatched ? "#3b4256" : "transparent"
            Text {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                color: modelData.isMatched ? "#7d8496" : "white"
                text: modelData.floorName
            }
            MouseArea {
                anchors.fill: parent
                onDoubleClicked: {
                    if (modelData.isMatched) column.ctrl.removeFloorMatchedInfo(modelData.projGuid, modelData.floorName)
                    else column.ctrl.addMatchedFloor(modelData.projGuid, modelData.projName, modelData.floorName)
                }
            }
        }
    }
}
