import QtQuick 2.15
import "qrc:/EditorShared/qmls"

// "楼层": the custom floors. A click makes a floor current, a control-click
// toggles its selection, a shift-click selects the floors from the last
// plain click on; the buttons add, rename, delete and move floors.
Rectangle {
    id: column

    property var ctrl: null
    property var floors: null
    property var nameDialog: null
    property int anchorRow: -1

    function clicked(row, modifiers) {
        if (modifiers & Qt.ControlModifier) {
            floors.ctrlSelected(row)
        } else if ((modifiers & Qt.ShiftModifier) && anchorRow >= 0) {
            floors.regionSelected(anchorRow, row)
            anchorRow = -1
        } else {
            floors.clearAndSelected(row)
            anchorRow = row
        }
    }

    color: "#1f2330"

    Text {
        x: 8
        y: 6
        color: "#b0b6c4"
        text: "楼层"
    }
    ListView {
        objectName: "floorAllList"
        x: 0
        y: 28
        width: parent.width
        height: parent.height - 64
        clip: true
        model: column.floors
        delegate: Rectangle {
            objectName: "floorRow_" + index
            width: ListView.view.width
            height: 26
            color: model.listData.isSelected ? "#3d7bf7" : "transparent"
            Text {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                color: "white"
                text: model.listData.floorName
            }
            MouseArea {
                anchors.fill: parent
                onClicked: function(mouse) { column.clicked(index, mouse.modifiers) }
            }
        }
    }
    Row {
        x: 4
        y: parent.height - 32
        spacing: 4
        Repeater {
            model: [{"name": "floorAdd", "label": "添加"}, {"name": "floorEdit", "label": "编辑"},
                {"name": "floorDelete", "label": "删除"}, {"name": "floorUp", "label": "上移"},
                {"name": "floorDown", "label": "下移"}]
            delegate: ETextBtn {
                objectName: modelData.name
                width: 40
                textSize: 12
                color: "#555b6b"
                text: modelData.label
                onClick: {
                    if (modelData.name === "floorAdd") column.nameDialog.openFor(false)
                    else if (modelData.name === "floorEdit") column.nameDialog.openFor(true)
                    else if (modelData.name === "floorDelete") column.ctrl.removeSelectedModel()
                    else if (modelData.name === "floorUp") column.ctrl.moveUpCurrentModel()
                    else column.ctrl.movedownCurrentModel()
                }
            }
        }
    }
}
