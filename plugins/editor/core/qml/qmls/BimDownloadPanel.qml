import QtQuick 2.15
import QtQuick.Controls 2.15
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

    Row {
        spacing: 6
        ETextBtn {
            objectName: "bimOpenDialog"
            text: "关联BIM模型"
            onClick: panel.bimControl.openVxmDialog()
        }
        ETextBtn {
            objectName: "bimOpenDwgDialog"
            text: "关联DWG模型"
            onClick: panel.bimControl.openDWGBIMDialog()
        }
    }
    EText {
        text: panel.downLoadModel && panel.downLoadModel.count > 0 ? "" : "没有下载中的工程"
        visible: text !== ""
    }
    ListView {
        width: parent.width
        height: Math.min(contentHeight, 200)
        clip: true
        model: panel.downLoadModel
        delegate: Column {
            width: ListView.view.width
            Row {
                spacing: 6
                height: 30
                EText {
                    width: 110
                    height: parent.height
                    text: listData.compName
                    elide: Text.ElideRight
                }
                ProgressBar {
                    objectName: "bimProgress" + index
                    width: 60
                    anchors.verticalCenter: parent.verticalCenter
                    from: 0
                    to: 1
                    value: listData.progress
                    indeterminate: listData.compStatues === 1 && listData.progress === 0
                    visible: listData.compStatues === 1
                }
                EText {
                    objectName: "bimStatus" + index
                    width: 40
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
            // Why it failed, in the words of the store or the service.
            EText {
                objectName: "bimError" + index
                width: parent.width
                text: listData.errorText
                visible: listData.compStatues === 3 && text !== ""
                wrapMode: Text.Wrap
            }
        }
    }
}
