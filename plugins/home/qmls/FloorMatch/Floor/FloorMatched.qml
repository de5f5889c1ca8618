import QtQuick 2.15

// "已匹配楼层": the real floors matched to the current custom floor; a
// double-click unmatches one.
Rectangle {
    id: column

    property var ctrl: null
    property var floors: null

    color: "#1f2330"

    Text {
        x: 8
        y: 6
        color: "#b0b6c4"
        text: "已匹配楼层"
    }
    ListView {
        objectName: "floorMatchedList"
        y: 28
        width: parent.width
        height: parent.height - 28
        clip: true
        model: column.floors ? column.floors.curMatchedFloors : []
        delegate: Rectangle {
            objectName: "matchedFloor_" + modelData.floorName
            width: ListView.view.width
            height: 26
            color: "transparent"
            Text {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                color: "white"
                text: modelData.floorName + "  " + modelData.projName
            }
            MouseArea {
                anchors.fill: parent
                onDoubleClicked: column.ctrl.removeCurMatchedFloor(modelData.projGuid, modelData.floorName)
            }
        }
    }
}
