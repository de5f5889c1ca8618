import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// BIM projects being downloaded or converted for the project; a finished one
// is imported as a BIM-mode or a simplified-mode component.
EditorPanel {
    id: panel

    property var bimControl: null
    property var downLoadModel: null

    readonly property var statusTexts: ["等待", "下载中", "完成", "失败"]

    objectName: "bimDownloadItem"
    title: "BIM 工程"
    width: 340

    EText {
        text: panel.downLoadModel && panel.downLoadModel.count > 0 ? "" : "没有下载中的工程"
        visible: text !== ""
    }
    ListView {
        width: parent.width
        height: Math.min(contentHeight, 200)
        clip: true
        model: panel.downLoadModel
        delegate: Row {
            spacing: 6
            height: 30
            EText {
                width: 140
                height: parent.height
                text: listData.compName
            }
            EText {
                objectName: "bimStatus" + index
                width: 50
                height: parent.height
                text: panel.statusTexts[listData.compStatues] !== undefined ? panel.statusTexts[listData.compStatues] : ""
            }
            ETextBtn {
                objectName: "bimImport" + index
                text: "导入"
                visible: listData.compStatues === 2
                onClick: {
                    if (listData.bBimMode) panel.bimControl.importBimProj(listData.bimProjID)
                    else panel.bimControl.addBasicModel(listData.compID)
                }
            }
            ETextBtn {
                objectName: "bimRemove" + index
                text: "移除"
                onClick: panel.downLoadModel.delModel(listData.compID)
            }
        }
    }
}
