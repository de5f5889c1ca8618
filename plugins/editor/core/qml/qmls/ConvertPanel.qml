import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// Converting a project-data package, a DWG drawing or an FBX model of the
// local disk into the project.
EditorPanel {
    id: panel

    property var vxmConvertMgr: null

    objectName: "convertItem"
    title: "模型转换"
    width: 340

    function fileUrl(path) {
        return path.indexOf("file:") === 0 ? path : "file://" + path
    }

    LabeledField {
        id: file
        objectName: "convertFile"
        label: "文件"
        field.placeholderText: "/path/to/model.vxm"
    }
    EText {
        objectName: "convertState"
        text: panel.vxmConvertMgr && panel.vxmConvertMgr.isConverting ? "转换中..." : ""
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
}
