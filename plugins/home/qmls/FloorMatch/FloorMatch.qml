import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/EditorShared/qmls"
import "./Floor"

// "楼层管理": the project's custom floors, the real floors matched to the
// current one, and the real floors of one attached model, marked while a
// custom floor holds them. "确定" stores the floors, "取消" closes, "重置"
// shows the default floors again without storing them.
Rectangle {
    id: dialog

    readonly property var ctrl: typeof floorMatchedCtrl === "undefined" ? null : floorMatchedCtrl
    readonly property var floors: typeof floorModel === "undefined" ? null : floorModel

    function open(project) {
        ctrl.refillFloorInfo(project)
        visible = true
    }

    visible: false
    anchors.centerIn: parent
    width: 720
    height: 480
    color: "#2d3345"
    border.color: "#3d7bf7"

    Text {
        x: 16
        y: 12
        color: "white"
        text: "楼层管理"
    }

    Row {
        x: 16
        y: 40
        spacing: 12
        FloorAll {
            width: 220
            height: 360
            ctrl: dialog.ctrl
            floors: dialog.floors
            nameDialog: nameDialog
        }
        FloorMatched {
            width: 220
            height: 360
            ctrl: dialog.ctrl
            floors: dialog.floors
        }
        Column {
            spacing: 6
            EFloorBox {
                width: 220
                ctrl: dialog.ctrl
            }
            FloorUnMatched {
                width: 220
                height: 326
                ctrl: dialog.ctrl
            }
        }
    }

    CheckBox {
        id: clearEmpty
        objectName: "floorClearEmpty"
        x: 16
        y: parent.height - 48
        checked: true
        text: "删除空楼层"
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: parent.height - 44
        spacing: 8
        ETextBtn {
            objectName: "floorMatchReset"
            color: "#555b6b"
            text: "重置"
            onClick: dialog.ctrl.resetFloorInfo()
        }
        ETextBtn {
            objectName: "floorMatchCancel"
            color: "#555b6b"
            text: "取消"
            onClick: dialog.visible = false
        }
        ETextBtn {
            objectName: "floorMatchConfirm"
            color: "#3d7bf7"
            text: "确定"
            onClick: {
                dialog.visible = false
                dialog.ctrl.saveMatchedFloorInfo(clearEmpty.checked)
            }
        }
    }

    EFloorNameDialog {
        id: nameDialog
        ctrl: dialog.ctrl
    }
}
