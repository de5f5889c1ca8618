import QtQuick 2.15
import "qrc:/EditorShared/qmls"

// The name of a new custom floor, or the new name of the current one.
Rectangle {
    id: dialog

    property var ctrl: null
    property bool renaming: false

    function openFor(rename) {
        renaming = rename
        nameInput.text = ""
        error.text = ""
        visible = true
        nameInput.forceActiveFocus()
    }
    function confirm() {
        if (nameInput.text.length === 0) {
            error.text = "楼层名不能为空"
            return
        }
        const done = renaming ? ctrl.changeFloorName(nameInput.text) : ctrl.addModel(nameInput.text)
        if (!done) {
            error.text = "楼层名重复"
            return
        }
        visible = false
    }

    objectName: "floorNameDialog"
    visible: false
    anchors.centerIn: parent
    width: 300
    height: 150
    color: "#2d3345"
    border.color: "#3d7bf7"

    Text {
        x: 16
        y: 12
        color: "white"
        text: dialog.renaming ? "编辑楼层" : "添加楼层"
    }
    Rectangle {
        x: 16
        y: 40
        width: parent.width - 32
        height: 28
        color: "#1f2330"
        TextInput {
            id: nameInput
            objectName: "floorNameInput"
            anchors.fill: parent
            anchors.margins: 6
            color: "white"
            onAccepted: dialog.confirm()
        }
    }
    Text {
        id: error
        objectName: "floorNameError"
        x: 16
        y: 76
        color: "#e05050"
    }
    ETextBtn {
        objectName: "floorNameConfirm"
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: parent.height - 40
        color: "#3d7bf7"
        text: "确定"
        onClick: dialog.confirm()
    }
}
