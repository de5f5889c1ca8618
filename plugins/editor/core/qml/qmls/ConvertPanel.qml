import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// Converting a project-data package, a DWG drawing or an FBX model of the
// local disk into the project, or a package replacing a model converted
// from one before.
EditorPanel {
    id: panel

    property var vxmConvertMgr: null
    // The models a newer package may replace: role "viewData" with projName and projGuid.
    property var vxmUpdateModel: null
    property var bizDialogMgr: null

    objectName: "convertItem"
    title: "模型转换"
    width: 340

    function fileUrl(path) {
        return path.indexOf("file:") === 0 ? path : "file://" + path
    }

    Row {
        spacing: 6
        LabeledField {
            id: file
            objectName: "convertFile"
            label: "文件"
            field.placeholderText: "/path/to/model.vxm"
        }
        // The file chosen in the business frame's open-file dialog.
        Biz.EDialogTextBtn {
            objectName: "convertBrowse"
            text: "浏览"
            enabled: panel.bizDialogMgr !== null
            onClick: {
                var chosen = panel.bizDialogMgr.getOpenFile("选择要转换的文件", "",
                                                            "模型文件 (*.vxm *.dwg *.fbx *.gltf *.glb);;所有文件 (*)")
                if (chosen !== "") file.text = chosen
            }
        }
    }
    EText {
        objectName: "convertState"
        text: panel.vxmConvertMgr && panel.vxmConvertMgr.isConverting ? "转换中..." : ""
    }
    // Every conversion with its state; one waiting or running can be cancelled.
    Repeater {
        model: panel.vxmConvertMgr ? panel.vxmConvertMgr.projList : []
        delegate: Row {
            objectName: "conversion_" + modelData.uid
            spacing: 6
            EText {
                width: 180
                elide: Text.ElideRight
                text: modelData.name
            }
            EText {
                objectName: "conversionState_" + modelData.uid
                width: 50
                text: ["等待", "转换中", "完成", "失败", ""][modelData.convertState]
            }
            ETextBtn {
                objectName: "cancelConversion_" + modelData.uid
                text: "取消"
                visible: modelData.convertState < 2
                onClick: panel.vxmConvertMgr.cancelConvert(modelData.uid)
            }
        }
    }
    Flow {
        width: parent.width
        spacing: 8
        Biz.EDialogTextBtn {
            objectName: "convertVxm"
            text: "模型"
            enabled: file.text !== ""
            onClick: panel.vxmConvertMgr.addVxmProj(panel.fileUrl(file.text), 0)
        }
        Biz.EDialogTextBtn {
            objectName: "convertLevels"
            text: "楼层模型"
            enabled: file.text !== ""
            onClick: panel.vxmConvertMgr.addVxmProj(panel.fileUrl(file.text), 1)
        }
        Biz.EDialogTextBtn {
            objectName: "convertDwg"
            text: "DWG"
            enabled: file.text !== ""
            onClick: panel.vxmConvertMgr.addDwgProj(panel.fileUrl(file.text))
        }
        Biz.EDialogTextBtn {
            objectName: "convertFbx"
            text: "FBX"
            enabled: file.text !== ""
            onClick: panel.vxmConvertMgr.addFBXProj(panel.fileUrl(file.text))
        }
    }
    EText {
        visible: replaceable.count > 0
        text: "用文件替换模型"
    }
    Repeater {
        id: replaceable
        model: panel.vxmConvertMgr ? panel.vxmUpdateModel : null
        delegate: Row {
            spacing: 6
            EText {
                width: 180
                elide: Text.ElideRight
                text: viewData.projName
            }
            ETextBtn {
                objectName: "replaceModel_" + viewData.projGuid
                text: "替换"
                enabled: file.text !== ""
                onClick: panel.vxmConvertMgr.updateVxmProj(panel.fileUrl(file.text), viewData.projGuid, 0)
            }
            ETextBtn {
                objectName: "replaceLevels_" + viewData.projGuid
                text: "按楼层替换"
                enabled: file.text !== ""
                onClick: panel.vxmConvertMgr.updateVxmProj(panel.fileUrl(file.text), viewData.projGuid, 1)
            }
        }
    }
}
