import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/EditorShared/qmls"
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
    readonly property var openTabs: typeof tab === "undefined" ? [] : tab.tabList
    // The department row clicked last in the tree: the department of a project created then.
    property var department: null
    // The project row clicked last in the tree.
    property string selectedRow: ""
    function showInfoCard(guid) {
        if (!page.infoCard) return
        page.infoCard.showProjectInfo(guid)
        infoCardDialog.visible = true
    }

    // What would lose data asks first: deleting, and removing a project the
    // server does not have. A project open in a tab goes to the controller
    // at once, which refuses it with its reason.
    function removeProject(guid, deleting) {
        const data = page.cards ? page.cards.sourceModel.getDataByGuid(guid) : null
        if (!data || !page.control) return
        const onlyLocal = data.stateType === 0
        if ((!deleting && !onlyLocal) || page.openTabs.indexOf(guid) >= 0) return removeNow(guid, deleting)
        removalQuestion.guid = guid
        removalQuestion.deleting = deleting
        removalQuestion.text = onlyLocal
            ? "工程“" + data.name + "”未上传到服务器，" + (deleting ? "删除" : "移除") + "后它的数据无法恢复。<br/>确定" +
              (deleting ? "删除" : "移除") + "？"
            : "确定删除工程“" + data.name + "”的本地数据？"
        removalQuestion.open()
    }
    // The controller asks the service first: the information card of the
    // project closes once its card has gone.
    property string removing: ""
    function removeNow(guid, deleting) {
        page.removing = guid
        if (deleting) page.control.slotDeleteProject(guid)
        else page.control.slotRemoveProject(guid)
    }
    Connections {
        target: page.cards ? page.cards.sourceModel : null
        function onRowsRemoved() {
            const guid = page.removing
            if (guid === "" || page.cards.sourceModel.isContain(guid)) return
            page.removing = ""
            if (page.projectInfo && page.projectInfo.projGuid === guid) infoCardDialog.visible = false
        }
    }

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

        Image {
            objectName: "refreshTreeButton"
            x: countText.x + countText.width + 8
            y: 10
            width: 16
            height: 16
            source: refreshArea.containsMouse ? "qrc:/images/ic_refresh_hover.png" : "qrc:/images/ic_refresh.png"
            MouseArea {
                id: refreshArea
                anchors.fill: parent
                hoverEnabled: true
                enabled: page.control !== null
                onClicked: page.control.reflushProjTree()
            }
            ToolTip.visible: refreshArea.containsMouse
            ToolTip.delay: 300
            ToolTip.text: "刷新工程列表"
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

        // A search text shows the rows whose name holds it, with their departments, all expanded.
        Rectangle {
            id: searchBox
            x: 12
            anchors.top: filters.bottom
            anchors.topMargin: 8
            width: parent.width - 24
            height: 26
            color: "#2d3345"
            Image {
                x: 6
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/images/bar_ic_seach.png"
            }
            TextInput {
                id: searchInput
                objectName: "projectSearch"
                x: 26
                width: parent.width - 32
                anchors.verticalCenter: parent.verticalCenter
                color: "white"
                font.pixelSize: 12
                clip: true
                onTextChanged: tree.search()
                Text {
                    visible: searchInput.text.length === 0
                    text: "搜索工程"
                    color: "#8a90a0"
                    font.pixelSize: 12
                }
            }
        }

        // The tree's rows, departments with their rows below them; rebuilt
        // from the model whenever it changes.
        Flickable {
            id: tree
            objectName: "projectTreeView"
            readonly property var fullModel: page.panel ? page.panel.treeModel : null
            property var found: null
            property var model: searchInput.text.length > 0 ? found : fullModel
            property int revision: 0
            // The rows a click collapsed, by their identifier; the others are expanded.
            property var collapsed: ({})
            function search() {
                if (searchInput.text.length === 0 || !fullModel) return
                const result = fullModel.search(searchInput.text)
                result.freshModel()
                result.expandAll()
                found = result
                revision++
            }
            function setCollapsed(id, on) {
                if (!!collapsed[id] === on) return
                const next = Object.assign({}, collapsed)
                if (on) next[id] = true
                else delete next[id]
                collapsed = next
            }
            onFullModelChanged: search()
            // Rows are named by their path of row numbers from the top, and their indexes made
            // afresh at each read, so that no index outlives a change of the model. Read through
            // these, bindings follow the model's changes.
            function indexOf(path) {
                if (revision < 0 || !model) return null
                let at = null
                for (let i = 0; i < path.length; ++i) {
                    if (path[i] >= (at ? model.rowCount(at) : model.rowCount())) return null
                    at = at ? model.index(path[i], 0, at) : model.index(path[i], 0)
                }
                return at
            }
            function countBelow(path) {
                if (revision < 0 || !model) return 0
                if (path.length === 0) return model.rowCount()
                const at = indexOf(path)
                return at ? model.rowCount(at) : 0
            }
            function valuesAt(path) {
                const at = indexOf(path)
                return at ? model.data(at, 257) || ({}) : ({})
            }
            anchors.top: searchBox.bottom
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
                function onExpand(index) { tree.setCollapsed((tree.model.data(index, 257) || {}).text2 || "", false) }
                function onCollapse(index) { tree.setCollapsed((tree.model.data(index, 257) || {}).text2 || "", true) }
            }
            // A click on a project waits this long for a second one before it opens the information card.
            Timer {
                id: singleClick
                objectName: "treeSingleClickTimer"
                interval: 300
                property string guid: ""
                onTriggered: page.showInfoCard(guid)
            }
            Column {
                id: rows
                width: tree.width
                Repeater {
                    model: tree.countBelow([])
                    delegate: Loader {
                        width: rows.width
                        sourceComponent: treeRow
                        property var path: [index]
                        property int depth: 0
                    }
                }
            }
        }

        Component {
            id: treeRow
            Column {
                id: branch
                readonly property var path: parent ? parent.path : []
                readonly property int depth: parent ? parent.depth : 0
                readonly property var row: tree.valuesAt(path)
                readonly property int children: path.length > 0 ? tree.countBelow(path) : 0
                readonly property bool expanded: !tree.collapsed[row.text2 || ""]
                readonly property bool project: row.type !== "orgType"
                readonly property string label: (row.text1 || "") + (row.isDemo ? " (Demo工程)" : "")
                width: parent ? parent.width : 0
                Rectangle {
                    objectName: "treeRow_" + (branch.row.text2 || "")
                    width: branch.width
                    height: 32
                    color: (page.department && !branch.project && page.department.id === branch.row.text2) ||
                           (branch.project && page.selectedRow === branch.row.text2) ? "#2d3345" : "transparent"
                    Image {
                        x: 12 + branch.depth * 16
                        width: 16
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        source: branch.row.image1 || ""
                    }
                    Text {
                        x: 36 + branch.depth * 16
                        width: parent.width - x - 40
                        elide: Text.ElideRight
                        anchors.verticalCenter: parent.verticalCenter
                        color: "white"
                        font.pixelSize: branch.depth === 0 ? 14 : 12
                        text: branch.label
                    }
                    // A leaf shows its state, a row with children its arrow.
                    Image {
                        objectName: (branch.children > 0 ? "treeArrow_" : "treeState_") + (branch.row.text2 || "")
                        width: 16
                        height: 16
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        source: branch.children > 0
                                ? (branch.expanded ? "qrc:/images/bar_ic_zhankai.png" : "qrc:/images/bar_ic_shouqi.png")
                                : branch.row.image2 || ""
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            if (!branch.project) page.department = {"id": branch.row.text2, "name": branch.row.text1}
                            if (branch.children > 0) {
                                tree.setCollapsed(branch.row.text2 || "", branch.expanded)
                            } else if (branch.project) {
                                page.selectedRow = branch.row.text2
                                singleClick.guid = branch.row.text2
                                singleClick.restart()
                            }
                        }
                        onDoubleClicked: {
                            if (branch.children > 0 || !branch.project) return
                            singleClick.stop()
                            if (page.control) page.control.slotTreeDblClick(branch.row.text2)
                        }
                    }
                    ToolTip.visible: rowArea.containsMouse && branch.label.length > 0
                    ToolTip.delay: 300
                    ToolTip.text: branch.label
                }
                Repeater {
                    model: branch.expanded ? branch.children : 0
                    delegate: Loader {
                        width: branch.width
                        sourceComponent: treeRow
                        property var path: branch.path.concat([index])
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
                    onClicked: page.conversions.checkServiceConvert(card.guid)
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
            // A project whose data must be upgraded first: the link that upgrades it.
            Text {
                objectName: "cardUpgrade_" + card.guid
                x: 8
                y: 96
                visible: card.cardData !== null && card.cardData.needUpgrade
                color: "#7fb0ff"
                font.underline: !upgradeBusy
                font.pixelSize: 12
                readonly property bool upgradeBusy: card.cardData !== null && card.cardData.isUpgrade
                text: upgradeBusy ? "升级中..." : "需要升级工程数据，点击升级"
                MouseArea {
                    anchors.fill: parent
                    enabled: !parent.upgradeBusy && page.control !== null
                    onClicked: page.control.upgradeProj(card.guid)
                }
            }
            Row {
                x: 8
                y: 152
                spacing: 5
                Repeater {
                    model: [{"name": "Upload", "label": "上传", "tip": "上传工程到服务器"},
                        {"name": "Sync", "label": "更新", "tip": "从服务器更新工程"},
                        {"name": "Remove", "label": "移除", "tip": "从列表中移除工程"},
                        {"name": "Info", "label": "信息", "tip": "工程信息"},
                        {"name": "Web", "label": "网页", "tip": "在浏览器中打开服务器工程"}]
                    delegate: Rectangle {
                        objectName: "card" + modelData.name + "_" + card.guid
                        width: 38
                        height: 24
                        color: card.idle ? "#3d7bf7" : "#555b6b"
                        Text {
                            anchors.centerIn: parent
                            text: modelData.label
                            color: "white"
                            font.pixelSize: 12
                        }
                        MouseArea {
                            id: cardButtonArea
                            anchors.fill: parent
                            hoverEnabled: true
                            enabled: card.idle && page.control !== null
                            onClicked: {
                                if (modelData.name === "Upload") page.control.slotUploadProject(card.guid)
                                else if (modelData.name === "Sync") page.control.slotSyncProject(card.guid)
                                else if (modelData.name === "Remove") page.removeProject(card.guid, false)
                                else if (modelData.name === "Web") page.control.openWebProj(card.guid)
                                else page.showInfoCard(card.guid)
                            }
                        }
                        ToolTip.visible: cardButtonArea.containsMouse
                        ToolTip.delay: 300
                        ToolTip.text: modelData.tip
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
        // A local project's data deleted, after the question; the card closes once it is gone.
        Rectangle {
            objectName: "infoCardDelete"
            x: 224
            y: parent.height - 40
            width: 80
            height: 28
            visible: page.projectInfo !== null && page.projectInfo.bModify && page.control !== null
            color: "#c0392b"
            Text {
                anchors.centerIn: parent
                text: "删除"
                color: "white"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.removeProject(page.projectInfo.projGuid, true)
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
    // The dialog opens once the service has answered for its project; a refusal shows its tip.
    Connections {
        target: page.conversions
        function onServiceConvertChecked(bimProj, ok) {
            if (ok) convertDialog.open()
        }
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

    EMessageBox {
        id: removalQuestion
        objectName: "removalQuestion"
        property string guid: ""
        property bool deleting: false
        parent: Overlay.overlay
        title: deleting ? "删除工程" : "移除工程"
        yesText: deleting ? "删除" : "移除"
        onYesClick: page.removeNow(guid, deleting)
    }
}
