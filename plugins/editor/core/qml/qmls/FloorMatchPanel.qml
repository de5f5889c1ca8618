import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// The floor matching of a BIM project: the custom floors on the left, the
// real floors of the selected model project on the right, the real floors
// matched to the current custom floor below; a click on a real floor matches
// it or takes its matching off. The working copy is loaded when
// the panel opens and written only by "保存"; "取消" leaves the stored floors.
EditorPanel {
    id: panel

    property var floorMatchedCtrl: null
    property var floorModel: null

    objectName: "floorMatchItem"
    title: "楼层匹配"
    width: 520

    onVisibleChanged: if (visible && floorMatchedCtrl) floorMatchedCtrl.refillFloorInfo()

    Row {
        spacing: 10

        Column {
            spacing: 4
            EText { text: "自定义楼层"; font.bold: true }
            Repeater {
                objectName: "customFloors"
                model: panel.floorModel
                Rectangle {
                    objectName: "customFloor" + index
                    width: 160
                    height: 22
                    color: listData.isSelected ? "#1473e6" : "transparent"
                    EText { anchors.verticalCenter: parent.verticalCenter; x: 4; text: listData.floorName }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            if (mouse.modifiers & Qt.ControlModifier) panel.floorModel.ctrlSelected(index)
                            else if (mouse.modifiers & Qt.ShiftModifier) panel.floorModel.regionSelected(0, index)
                            else panel.floorModel.clearAndSelected(index)
                        }
                    }
                }
            }
            LabeledField { id: floorName; objectName: "floorNameField"; label: "名称" }
            Flow {
                width: 250
                spacing: 4
                ETextBtn { objectName: "floorAdd"; text: "添加"; onClick: panel.floorMatchedCtrl.addModel(floorName.text) }
                ETextBtn { objectName: "floorRename"; text: "重命名"; onClick: panel.floorMatchedCtrl.changeFloorName(floorName.text) }
                ETextBtn { objectName: "floorRemove"; text: "删除"; onClick: panel.floorMatchedCtrl.removeSelectedModel() }
                ETextBtn { objectName: "floorUp"; text: "上移"; onClick: panel.floorMatchedCtrl.moveUpCurrentModel() }
                ETextBtn { objectName: "floorDown"; text: "下移"; onClick: panel.floorMatchedCtrl.movedownCurrentModel() }
            }
            EText { text: "已匹配"; font.bold: true }
            Repeater {
                objectName: "matchedFloors"
                model: panel.floorModel ? panel.floorModel.curMatchedFloors : []
                Row {
                    spacing: 4
                    EText { width: 150; text: modelData.projName + " " + modelData.floorName }
                    ETextBtn {
                        objectName: "unmatch" + index
                        text: "移除"
                        onClick: panel.floorMatchedCtrl.removeCurMatchedFloor(modelData.projGuid, modelData.floorName)
                    }
                }
            }
        }

        Column {
            spacing: 4
            EText { text: "模型楼层"; font.bold: true }
            Row {
                spacing: 4
                Repeater {
                    model: panel.floorMatchedCtrl ? panel.floorMatchedCtrl.allMatchedProj : []
                    ETextBtn {
                        objectName: "modelProj" + index
                        text: modelData.projName
                        onClick: panel.floorMatchedCtrl.setSelectedProjIndex(index)
                    }
                }
            }
            Repeater {
                objectName: "realFloors"
                model: panel.floorMatchedCtrl ? panel.floorMatchedCtrl.seletedProjFloor : []
                Rectangle {
                    objectName: "realFloor" + index
                    width: 160
                    height: 22
                    color: modelData.isMatched ? "#3a3a3a" : "transparent"
                    EText {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 4
                        text: modelData.floorName + (modelData.isMatched ? " ✓" : "")
                    }
                    // A click matches the floor to the current custom floor, or a matched one back off.
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            if (modelData.isMatched)
                                panel.floorMatchedCtrl.removeFloorMatchedInfo(modelData.projGuid, modelData.floorName)
                            else
                                panel.floorMatchedCtrl.addMatchedFloor(modelData.projGuid, modelData.projName,
                                                                       modelData.floorName)
                        }
                    }
                }
            }
        }
    }
    Row {
        spacing: 6
        ETextBtn { objectName: "floorReset"; text: "恢复默认"; onClick: panel.floorMatchedCtrl.resetFloorInfo() }
        ETextBtn {
            objectName: "floorSave"
            text: "保存"
            onClick: {
                panel.floorMatchedCtrl.saveMatchedFloorInfo(true)
                panel.close()
            }
        }
        ETextBtn { objectName: "floorCancel"; text: "取消"; onClick: panel.close() }
    }
}
