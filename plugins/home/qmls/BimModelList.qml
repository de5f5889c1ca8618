import QtQuick 2.15
import CVXMConvertState 1.0
import "qrc:/EditorShared/qmls"

// The models of a BIM project: its attached models and conversions, a file
// converted and attached as a new model (package, DWG or FBX), a package
// replacing the selected model, a package converted as a level model,
// balanced or performance first, or as a plain model, the selected model
// detached, and its floors matched. Dismissed with "取消" the project's pending conversions end.
Rectangle {
    id: dialog

    readonly property var models: typeof bimMgr === "undefined" ? null : bimMgr
    property string project: ""
    property string selectedUid: ""
    property var floorDialog: null
    // The conversion of a package: a level model, balanced or performance first, or a plain model.
    property int convertMode: 0
    readonly property bool levelModel: convertMode !== 2
    readonly property bool performanceFirst: convertMode === 1
    readonly property bool idle: models !== null && !models.isConverting
    readonly property string file: fileInput.text
    // A replaced model keeps its object under a new uid, which notifies nothing:
    // read through uidOf, rows follow every change of the list.
    property int revision: 0
    function uidOf(model) { return revision >= 0 && model ? model.uid : "" }
    readonly property var selectedModel: {
        const list = models ? models.projList : []
        for (let i = 0; i < list.length; ++i)
            if (uidOf(list[i]) === selectedUid) return list[i]
        return null
    }

    function open(guid) {
        project = guid
        selectedUid = ""
        convertMode = 0
        fileInput.text = ""
        models.syncProjList(guid)
        visible = true
    }
    function stateText(state) {
        if (state === VXMConvertState.Waiting) return "等待转换"
        if (state === VXMConvertState.Converting) return "转换中"
        if (state === VXMConvertState.ConvertFailed) return "转换失败"
        return "已转换"
    }
    function chooseFile() {
        globalFileDialog.reset()
        globalFileDialog.title = "请选择文件"
        globalFileDialog.nameFilters = ["模型文件 (*.vxm *.dwg *.fbx)"]
        globalFileDialog.open(function(path) { fileInput.text = path }, function() {})
    }

    Connections {
        target: dialog.models
        function onProjListChanged() { dialog.revision++ }
    }

    visible: false
    anchors.centerIn: parent
    width: 520
    height: 420
    color: "#2d3345"
    border.color: "#3d7bf7"

    Text {
        x: 16
        y: 14
        color: "white"
        text: "BIM模型 " + (dialog.models ? dialog.models.projList.length : 0)
    }

    ListView {
        id: list
        objectName: "bimModelList"
        x: 16
        y: 40
        width: parent.width - 32
        height: 220
        clip: true
        model: dialog.models ? dialog.models.projList : []
        delegate: Rectangle {
            objectName: "bimModel_" + dialog.uidOf(modelData)
            width: ListView.view.width
            height: 28
            color: dialog.selectedUid === dialog.uidOf(modelData) ? "#3d7bf7" : "transparent"
            Image {
                objectName: "bimModelIcon"
                x: 6
                width: 16
                height: 16
                anchors.verticalCenter: parent.verticalCenter
                source: modelData.isLevelModel ? "qrc:/images/bar_ic_scene.png" : "qrc:/images/bar_ic_bim.png"
            }
            Text {
                x: 28
                anchors.verticalCenter: parent.verticalCenter
                color: "white"
                text: modelData.name
            }
            Text {
                objectName: "bimModelState_" + dialog.uidOf(modelData)
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                color: modelData.convertState === VXMConvertState.ConvertFailed ? "#e05050" : "#b0b6c4"
                text: dialog.stateText(modelData.convertState)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: dialog.selectedUid = dialog.uidOf(modelData)
            }
        }
    }

    Rectangle {
        x: 16
        y: 270
        width: parent.width - 72
        height: 28
        color: "#1f2330"
        TextInput {
            id: fileInput
            objectName: "bimModelFile"
            anchors.fill: parent
            anchors.margins: 6
            color: "white"
            clip: true
        }
    }
    ETextBtn {
        objectName: "bimModelChoose"
        x: parent.width - 52
        y: 270
        width: 36
        color: "#555b6b"
        text: "..."
        onClick: dialog.chooseFile()
    }

    Row {
        x: 16
        y: 344
        spacing: 6
        Repeater {
            model: ["层级模型·均衡", "层级模型·性能优先", "普通模型"]
            delegate: ETextBtn {
                objectName: "bimMode_" + index
                height: 24
                textSize: 12
                color: dialog.convertMode === index ? "#3d7bf7" : "#1f2330"
                text: modelData
                onClick: dialog.convertMode = index
            }
        }
    }
    Row {
        x: 16
        y: 310
        spacing: 8
        ETextBtn {
            objectName: "bimAddVxm"
            color: dialog.file.length > 0 ? "#3d7bf7" : "#555b6b"
            enabled: dialog.file.length > 0
            text: "添加工程包"
            onClick: dialog.models.add(dialog.project, dialog.file, dialog.levelModel, dialog.performanceFirst)
        }
        ETextBtn {
            objectName: "bimAddDwg"
            color: dialog.file.length > 0 ? "#3d7bf7" : "#555b6b"
            enabled: dialog.file.length > 0
            text: "添加DWG"
            onClick: dialog.models.addDwgProj(dialog.file)
        }
        ETextBtn {
            objectName: "bimAddFbx"
            color: dialog.file.length > 0 ? "#3d7bf7" : "#555b6b"
            enabled: dialog.file.length > 0
            text: "添加FBX"
            onClick: dialog.models.addFBXProj(dialog.file)
        }
        ETextBtn {
            objectName: "bimReplace"
            // Read through the state, the check follows the selected model's conversion.
            readonly property bool usable: dialog.file.length > 0 && dialog.selectedModel !== null
                                           && dialog.selectedModel.convertState >= 0
                                           && dialog.models.checkedUpdate(dialog.selectedUid)
            color: usable ? "#3d7bf7" : "#555b6b"
            enabled: usable
            text: "更新"
            onClick: dialog.models.update(dialog.project, dialog.file, dialog.selectedUid, dialog.levelModel,
                                           dialog.performanceFirst)
        }
        ETextBtn {
            objectName: "bimRemove"
            readonly property bool usable: dialog.idle && dialog.selectedUid.length > 0
            color: usable ? "#3d7bf7" : "#555b6b"
            enabled: usable
            text: "移除"
            onClick: {
                dialog.models.remove(dialog.project, dialog.selectedUid)
                dialog.selectedUid = ""
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: parent.height - 44
        spacing: 8
        ETextBtn {
            objectName: "bimFloorMatch"
            color: "#555b6b"
            enabled: dialog.idle && dialog.floorDialog !== null
            text: "楼层管理"
            onClick: dialog.floorDialog.open(dialog.project)
        }
        ETextBtn {
            objectName: "bimModelCancel"
            color: "#555b6b"
            text: "取消"
            onClick: {
                dialog.models.cancle(dialog.project)
                dialog.visible = false
            }
        }
        ETextBtn {
            objectName: "bimModelConfirm"
            color: dialog.idle ? "#3d7bf7" : "#555b6b"
            enabled: dialog.idle
            text: "确定"
            onClick: dialog.visible = false
        }
    }
}
