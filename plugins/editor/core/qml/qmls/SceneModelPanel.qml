import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz
import "qrc:/EditorShared/qmls/Config"

// The project's scene models (water, masks and model templates) with the
// number of components that use each; placing one starts its tool.
EditorPanel {
    id: panel

    property var sceneModel: null

    objectName: "sceneModelItem"
    title: "场景模型"
    width: 340

    // The list is made when it is first shown, and again each time.
    onVisibleChanged: if (visible && sceneModel) sceneModel.updateSceneModel()

    ListView {
        id: list
        // Selected by the scene model when a model template is being placed.
        objectName: "localModelView"
        width: parent.width
        height: Math.min(contentHeight, 220)
        clip: true
        model: panel.sceneModel ? panel.sceneModel.models : []

        function setCurrentIndex(index) { list.currentIndex = index }

        delegate: Rectangle {
            width: ListView.view.width
            height: 32
            color: ListView.isCurrentItem ? EConfig.eSelectedBackGround : "transparent"
            Row {
                anchors.fill: parent
                anchors.leftMargin: 4
                spacing: 6
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    fillMode: Image.PreserveAspectFit
                    source: modelData.icon
                }
                ETextField {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 110
                    text: modelData.name
                    readOnly: index < 2
                    onEditingFinished: panel.sceneModel.updateName(index, text)
                }
                EText {
                    width: 30
                    height: parent.height
                    text: modelData.refCount
                }
                ETextBtn {
                    objectName: "scenePlace" + index
                    text: "放置"
                    onClick: {
                        list.currentIndex = index
                        panel.sceneModel.createComp(index)
                    }
                }
                ETextBtn {
                    objectName: "sceneCancel" + index
                    text: "取消"
                    onClick: panel.sceneModel.cancleCreate(index)
                }
                ETextBtn {
                    objectName: "sceneRemove" + index
                    text: "删除"
                    visible: index > 1
                    onClick: {
                        panel.sceneModel.remove(index)
                        panel.sceneModel.updateSceneModel()
                    }
                }
            }
        }
    }

    // A 3D file of the project imported as a new model template.
    LabeledField {
        id: templateFile
        objectName: "sceneTemplateFile"
        label: "文件"
        field.placeholderText: "/path/to/model.fbx"
    }
    LabeledField {
        id: templateName
        objectName: "sceneTemplateName"
        label: "名称"
    }
    Biz.EDialogTextBtn {
        objectName: "sceneImportTemplate"
        text: "导入模板"
        enabled: templateFile.text !== "" && templateName.text !== ""
        onClick: panel.sceneModel.importModel(templateFile.text, templateName.text)
    }
}
