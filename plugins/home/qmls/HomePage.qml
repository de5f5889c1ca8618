import QtQuick 2.15
import "./VXMConvert"
import "./FloorMatch"

// The home page's projects: the project tree with its count and type filter
// on the left, the project cards on the right. Every published object may
// be missing.
Item {
    id: page

    readonly property var panel: typeof leftPanelModel === "undefined" ? null : leftPanelModel
    readonly property var cards: typeof gridViewModel === "undefined" ? null : gridViewModel
    readonly property var control: typeof editorControl === "undefined" ? null : editorControl
    readonly property var infoCard: typeof infoCardCtrl === "undefined" ? null : infoCardCtrl
    readonly property var projectInfo: typeof proInfoModel === "undefined" ? null : proInfoModel
    readonly property var regions: typeof regionModel === "undefined" ? null : regionModel
    readonly property var conversions: typeof serviceConvertMgr === "undefined" ? null : serviceConvertMgr
    readonly property var conversionRows: typeof serviceConvertModel === "undefined" ? null : serviceConvertModel
    readonly property var tabs: typeof tabMgr === "undefined" ? null : tabMgr
    // The department row clicked last in the tree: the department of a project created then.
    property var department: null
    readonly property var stateImages: ["qrc:/images/state_ic_unmatched.png", "qrc:/images/state_ic_matched.png",
        "qrc:/images/modify.png", "qrc:/images/update.png", "qrc:/images/conflict.png", "qrc:/images/fail.png"]

    Rectangle {
        id: treePanel
        objectName: "projectTreePanel"
        width: 280
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        color: "#1f2330"

        Text {
            id: countText
            objectName: "projectCount"
            x: 12
            y: 10
            color: "white"
            text: page.panel ? "全部工程 " + (page.panel.bimProjCount + page.panel.sceneProjCount) : ""
        }

        Rectangle {
            objectName: "newProjectButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 6
            width: 72
            height: 24
            color: "#3d7bf7"
            Text {
                anchors.centerIn: parent
                text: "新建工程"
                color: "white"
                font.pixelSize: 12
            }
            MouseArea {
                anchors.fill: parent
                onClicked: newProject.open()
            }
        }

        Row {
            id: filters
            x: 12
            y: 34
            spacing: 6
            Repeater {
                model: [{"label": "全部工程类型", "type": ""}, {"label": "场景工程", "type": "CIM"},
                    {"label": "BIM工程", "type": "BIM"}]
                delegate: Rectangle {
                    objectName: "filter_" + (modelData.type === "" ? "ALL" : modelData.type)
                    width: 82
                    height: 24
                    color: "#2d3345"
                    Text {
                        anchors.centerIn: parent
                        text: modelData.label
                        color: "white"
                        font.pixelSize: 12
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            if (page.panel) page.panel.filterTree(modelData.type)
                            if (typeof gridViewCtrl !== "undefined") gridViewCtrl.filterCards(modelData.type)
                        }
                    }
                }
            }
        }

        // The tree's rows, departments with their rows below them; rebuilt
        // from the model whenever it changes.
        Flickable {
            id: tree
            objectName: "projectTreeView"
            property var model: page.panel ? page.panel.treeModel : null
            property int revision: 0
            // Read through these, bindings follow the model's changes.
            function countBelow(parentIndex) {
                if (revision < 0 || !model) return 0
                return parentIndex ? model.rowCount(parentIndex) : model.rowCount()
            }
            function indexAt(row, parentIndex) {
                if (revision < 0 || !model) return null
                return parentIndex ? model.index(row, 0, parentIndex) : model.index(row, 0)
            }
            function valuesAt(rowIndex) { return revision >= 0 && rowIndex ? model.data(rowIndex, 257) || ({}) : ({}) }
            anchors.top: filters.bottom
            anchors.topMargin: 8
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            contentHeight: rows.height
            Connections {
                target: tree.model
                function onRowsInserted() { tree.revision++ }
                function onRowsRemoved() { tree.revision++ }
                function onDataChanged() { tree.revision++ }
                function onModelReset() { tree.revision++ }
                function onLayoutChanged() { tree.revision++ }
            }
            Column {
                id: rows
                width: tree.width
                Repeater {
                    model: tree.countBelow(undefined)
                    delegate: Loader {
                        width: rows.width
                        sourceComponent: treeRow
                        property var rowIndex: tree.indexAt(index, undefined)
                        property int depth: 0
                    }
                }
            }
        }

        Component {
            id: treeRow
            Column {
                id: branch
                readonly property var rowIndex: parent ? parent.rowIndex : null
                readonly property int depth: parent ? parent.depth : 0
                readonly property var row: tree.valuesAt(rowIndex)
                width: parent ? parent.width : 0
                Rectangle {
                    objectName: "treeRow_" + (branch.row.text2 || "")
                    width: branch.width
                    height: 32
                    color: page.department && branch.row.type === "orgType" && page.department.id === branch.row.text2
                           ? "#2d3345" : "transparent"
                    Image {
                        x: 12 + branch.depth * 16
                        width: 16
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        source: branch.row.image1 || ""
                    }
                    Text {
                        x: 36 + branch.depth * 16
                        anchors.verticalCenter: parent.verticalCenter
                        color: "white"
                        text: (branch.row.text1 || "") + (branch.row.isDemo ? " (Demo工程)" : "")
                    }
                    Image {
                        objectName: "treeState_" + (branch.row.text2 || "")
                        width: 16
                        height: 16
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        source: branch.row.image2 || ""
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            if (branch.row.type === "orgType") {
                                page.department = {"id": branch.row.text2, "name": branch.row.text1}
                                return
                            }
                            if (!page.infoCard) return
                            page.infoCard.showProjectInfo(branch.row.text2)
                            infoCardDialog.visible = true
                        }
                        onDoubleClicked: if (branch.row.type !== "orgType" && page.control)
                                             page.control.slotTreeDblClick(branch.row.text2)
                    }
                }
                Repeater {
                    model: branch.rowIndex ? tree.countBelow(branch.rowIndex) : 0
                    delegate: Loader {
                        width: branch.width
                        sourceComponent: treeRow
                        property var rowIndex: tree.indexAt(index, branch.rowIndex)
                        property int depth: branch.depth + 1
                    }
                }
            }
        }
    }

    GridView {
        id: grid
        objectName: "projectGrid"
        anchors.left: treePanel.right
        anchors.leftMargin: 16
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        cellWidth: 240
        cellHeight: 200
        clip: true
        model: page.cards
        delegate: Rectangle {
            id: card
            readonly property var cardData: viewData
            readonly property string guid: cardData ? cardData.guid : ""
            readonly property bool idle: cardData ? cardData.dealState === 0 : false
            objectName: "card_" + guid
            width: 224
            height: 184
            color: "#2d3345"

            MouseArea {
                anchors.fill: parent
                onDoubleClicked: if (page.control) page.control.slotProjectDblClick(card.guid)
            }
            Image {
                x: 8
                y: 8
                width: 208
                height: 110
                source: card.cardData ? card.cardData.imag : ""
            }
            // The service's conversions of the project: how many, the first one's place, failures.
            Rectangle {
                x: 8
                y: 8
                width: 208
                height: cardTip.implicitHeight + 8
                visible: cardTip.text.length > 0
                color: "#b0000000"
                Text {
                    id: cardTip
                    objectName: "cardTip_" + card.guid
                    x: 4
                    y: 4
                    width: parent.width - 8
                    wrapMode: Text.Wrap
                    color: "white"
                    font.pixelSize: 12
                    text: card.cardData ? card.cardData.tipText : ""
                }
            }
            Rectangle {
                objectName: "cardConvert_" + card.guid
                x: 170
                y: 96
                width: 46
                height: 20
                visible: card.cardData !== null && card.cardData.projType === "BIM" && page.conversions !== null &&
                         page.conversions.isVisible
                color: card.idle ? "#3d7bf7" : "#555b6b"
                Text {
                    anchors.centerIn: parent
                    text: "转换"
                    color: "white"
                    font.pixelSize: 12
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: card.idle
                    onClicked: if (page.conversions.checkServiceConvert(card.guid)) convertDialog.open()
                }
            }
            Text {
                objectName: "cardName_" + card.guid
                x: 8
                y: 124
                color: "white"
                text: card.cardData ? card.cardData.name : ""
            }
            Image {
                objectName: "cardState_" + card.guid
                x: 196
                y: 124
                width: 20
                height: 20
                source: card.cardData ? page.stateImages[card.cardData.stateType] || "" : ""
            }
            Row {
                x: 8
                y: 152
                spacing: 6
                Repeater {
                    model: [{"name": "Upload", "label": "上传"}, {"name": "Sync", "label": "更新"},
                        {"name": "Remove", "label": "移除"}, {"name": "Delete", "label": "删除"}]
                    delegate: Rectangle {
                        objectName: "card" + modelData.name + "_" + card.guid
                        width: 46
                        height: 24
                        color: card.idle ? "#3d7bf7" : "#555b6b"
                        Text {
                            anchors.centerIn: parent
                            text: modelData.label
                            color: "white"
                            font.pixelSize: 12
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: card.idle && page.control !== null
                            onClicked: {
                                if (modelData.name === "Upload") page.control.slotUploadProject(card.guid)
                                else if (modelData.name === "Sync") page.control.slotSyncProject(card.guid)
                                else if (modelData.name === "Remove") page.control.slotRemoveProject(card.guid)
                                else page.control.slotDeleteProject(card.guid)
                            }
                        }
                    }
                }
            }
        }
    }

    NewProjectDialog {
        id: newProject
        objectName: "newProjectDialog"
        anchors.centerIn: parent
        projectInfo: page.projectInfo
        regions: page.regions
        department: page.department
        onSendClicked: if (page.control) page.control.slotCreateProject()
    }

    // A tab's request for a new BIM project: the dialog in its BIM-project mode.
    Connections {
        target: page.tabs
        function onSigCreateBimProj() { newProject.openBimProj() }
    }

    // The project information card: its rows, the name and text rows editable,
    // confirmed into the local project or, for a server project, its name.
    Rectangle {
        id: infoCardDialog
        objectName: "infoCardDialog"
        visible: false
        anchors.centerIn: parent
        width: 420
        height: 360
        color: "#2d3345"
        border.color: "#3d7bf7"

        Column {
            x: 16
            y: 16
            spacing: 6
            Repeater {
                model: page.projectInfo ? page.projectInfo.projInfo : []
                delegate: Row {
                    spacing: 8
                    visible: modelData.type === 0
                    Text {
                        width: 110
                        color: "#b0b6c4"
                        text: modelData.key
                        // A long name ("地理坐标系投影参数（PROJ4标准参数）") wraps whole.
                        wrapMode: Text.Wrap
                    }
                    Rectangle {
                        width: 260
                        height: 26
                        color: modelData.readOnly ? "transparent" : "#1f2330"
                        TextInput {
                            objectName: "infoRow_" + modelData.key
                            anchors.fill: parent
                            anchors.margins: 5
                            color: "white"
                            readOnly: modelData.readOnly
                            text: typeof modelData.value === "string" ? modelData.value : ""
                            onTextEdited: page.projectInfo.setJsonData(modelData.key, text)
                        }
                    }
                }
            }
        }
        Rectangle {
            objectName: "infoCardExport"
            x: 16
            y: parent.height - 40
            width: 96
            height: 28
            visible: page.projectInfo !== null && page.projectInfo.templateContent.length > 0
            color: "#555b6b"
            Text {
                anchors.centerIn: parent
                text: "导出模板"
                color: "white"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.projectInfo.exportConfigFile()
            }
        }
        Rectangle {
            objectName: "infoCardModels"
            x: 120
            y: parent.height - 40
            width: 96
            height: 28
            visible: page.projectInfo !== null && page.projectInfo.bBimViewShow
            color: "#555b6b"
            Text {
                anchors.centerIn: parent
                text: "BIM模型"
                color: "white"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: bimModelDialog.open(page.projectInfo.projGuid)
            }
        }
        Rectangle {
            objectName: "infoCardConfirm"
            x: parent.width - 96
            y: parent.height - 40
            width: 80
            height: 28
            color: "#3d7bf7"
            Text {
                anchors.centerIn: parent
                text: "确定"
                color: "white"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (page.projectInfo && page.projectInfo.bModify) {
                        if (page.control) page.control.slotProjectInfoUpdate()
                    } else if (page.projectInfo) {
                        page.projectInfo.changeServiceProjName()
                    }
                    infoCardDialog.visible = false
                }
            }
        }
    }

    ServiceConvertDialog {
        id: convertDialog
        objectName: "serviceConvertDialog"
        manager: page.conversions
        rows: page.conversionRows
    }

    BimModelList {
        id: bimModelDialog
        objectName: "bimModelDialog"
        floorDialog: floorMatchDialog
    }

    FloorMatch {
        id: floorMatchDialog
        objectName: "floorMatchDialog"
    }
}
