import QtQuick 2.15
import "qrc:/EditorShared/qmls/Config"

// The editor's tools: manipulator modes, undo and redo, saving, imports,
// camera moves, and the buttons that open the tool panels.
Rectangle {
    id: bar

    property var editContext: null
    property var viewController: null
    property var bimControl: null
    property var visibleControll: null
    property var projectController: null
    property var componentObject: null
    property var posTranslateMgr: null
    property var panels: ({})
    property bool allVisible: true

    // Asks for a tool panel by its objectName.
    signal togglePanel(string name)

    height: tools.height
    color: EConfig.eBackGround

    function modeButton(text, icon, mode) {
        return {text: text, icon: icon, enabled: editContext !== null,
                checked: editContext !== null && editContext.mouseMode === mode,
                run: function() { editContext.mouseMode = mode }}
    }

    readonly property var toolList: [
        modeButton("选择", "tool_select", 2),
        modeButton("移动", "tool_move", 1),
        modeButton("旋转", "tool_rotate", 0),
        modeButton("缩放", "tool_scale", 3),
        {text: "框选", icon: "tool_region", enabled: editContext !== null,
         checked: editContext !== null && editContext.selType === 1, run: function() { editContext.flushSelectType() }},
        {text: "撤销", icon: "tool_undo", enabled: editContext !== null, run: function() { editContext.actionUndo() }},
        {text: "重做", icon: "tool_redo", enabled: editContext !== null, run: function() { editContext.actionRedo() }},
        {text: "保存", icon: "tool_save", enabled: editContext !== null, run: function() { editContext.saveProject() }},
        {text: "FBX", icon: "tool_import", enabled: editContext !== null, run: function() { editContext.importFBX() }},
        {text: "资源", icon: "tool_import", enabled: editContext !== null,
         run: function() { editContext.importUnigineRes() }},
        {text: "BIM", icon: "tool_import", enabled: bimControl !== null, run: function() { bimControl.openVxmDialog() }},
        {text: "DWG", icon: "tool_import", enabled: bimControl !== null,
         run: function() { bimControl.openDWGBIMDialog() }},
        {text: "新建BIM", icon: "tool_import", enabled: editContext !== null,
         run: function() { editContext.createBimProj() }},
        {text: "飞到", icon: "tool_fly", enabled: viewController !== null,
         run: function() { viewController.flyToSelectComp() }},
        {text: "重定位", icon: "tool_fly", enabled: viewController !== null,
         run: function() { viewController.rePosSelectComp() }},
        {text: "落地", icon: "tool_fly", enabled: viewController !== null,
         run: function() { viewController.landingComp() }},
        {text: "显隐", icon: "tool_eye", enabled: visibleControll !== null, checked: !allVisible,
         run: function() { allVisible = !allVisible; visibleControll.updateAllVisible(allVisible) }},
        {text: "BIM显隐", icon: "tool_eye", enabled: visibleControll !== null,
         run: function() { visibleControll.updateAllBimProjVisible(!allVisible) }},
        {text: "子工程", icon: "tool_sub", enabled: projectController !== null && componentObject !== null,
         run: function() { projectController.enterSubProject(componentObject.currentComp) }},
        {text: "退出子工程", icon: "tool_sub", enabled: projectController !== null,
         run: function() { projectController.leaveSubProject() }},
        {text: "基准点", icon: "tool_datum", panel: "posTransDialog"},
        {text: "两点移动", icon: "tool_datum", enabled: posTranslateMgr !== null,
         run: function() { posTranslateMgr.moveByDatumPoint() }},
        {text: "基准点旋转", icon: "tool_datum", enabled: posTranslateMgr !== null,
         run: function() { posTranslateMgr.rotateByDatumPoint() }},
        {text: "阵列", icon: "tool_array", panel: "compArrayDialog"},
        {text: "压平", icon: "tool_region", panel: "regionItem"},
        {text: "地形", icon: "tool_terrain", panel: "resCategoryItem"},
        {text: "OSM", icon: "tool_osm", panel: "osmWebItem"},
        {text: "模型库", icon: "tool_cloud", panel: "cloudModelItem"},
        {text: "转换", icon: "tool_import", panel: "convertItem"},
        {text: "漫游", icon: "tool_fly", panel: "roamItem"},
        {text: "场景模型", icon: "tool_cloud", panel: "sceneModelItem"},
        {text: "BIM工程", icon: "tool_import", panel: "bimDownloadItem"},
        {text: "楼层匹配", icon: "tool_region", panel: "floorMatchItem"},
        {text: "天气", icon: "tool_terrain", panel: "weatherItem"},
        {text: "漫游方式", icon: "tool_fly", panel: "roamModeItem"},
        {text: "显示", icon: "tool_eye", panel: "displayItem"}
    ]

    // Wraps onto a second row on a narrow window.
    Flow {
        id: tools
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 4
        Repeater {
            model: bar.toolList.length
            ToolButton {
                readonly property var tool: bar.toolList[index]
                objectName: "tool_" + tool.text
                text: tool.text
                icon: tool.icon
                enabled: tool.panel !== undefined ? bar.panels[tool.panel] === true : tool.enabled
                checked: tool.checked === true
                onClick: tool.panel !== undefined ? bar.togglePanel(tool.panel) : tool.run()
            }
        }
    }
}
