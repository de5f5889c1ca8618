import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// The editor over the engine view: the tool bar, the trees on the left, the
// property cards on the right and, over the 3D view, the tool panels. The
// objects come from the edit frame's context; a controller that the tab's
// project mode does not create leaves its part inactive.
Item {
    id: root

    // The objects of the edit frame's context; null for those the tab's mode does not create.
    readonly property var editContext: typeof editConext !== "undefined" ? editConext : null
    readonly property var ctxViewController: typeof viewController !== "undefined" ? viewController : null
    readonly property var ctxBimControl: typeof bimControl !== "undefined" ? bimControl : null
    readonly property var ctxVisibleControll: typeof visibleControll !== "undefined" ? visibleControll : null
    readonly property var ctxProjectController: typeof projectController !== "undefined" ? projectController : null
    readonly property var ctxComponentObject: typeof componentObject !== "undefined" ? componentObject : null
    readonly property var ctxPhysicsTool: typeof physicsTool !== "undefined" ? physicsTool : null
    readonly property var ctxSceneModel: typeof sceneModel !== "undefined" ? sceneModel : null
    readonly property var ctxDownLoadModel: typeof downLoadModel !== "undefined" ? downLoadModel : null
    readonly property var ctxRegionController: typeof regionController !== "undefined" ? regionController : null
    readonly property var ctxFloatViewController: typeof floatViewController !== "undefined" ? floatViewController : null
    readonly property var ctxTypeModel: typeof typeModel !== "undefined" ? typeModel : null
    readonly property var ctxSubFloorModel: typeof subFloorModel !== "undefined" ? subFloorModel : null
    readonly property var ctxVxmConvertMgr: typeof vxmConvertMgr !== "undefined" ? vxmConvertMgr : null
    readonly property var ctxVxmUpdateModel: typeof vxmUpdateModel !== "undefined" ? vxmUpdateModel : null
    readonly property var ctxCompTreeModel: typeof compTreeModel !== "undefined" ? compTreeModel : null
    readonly property var ctxCompTreeControl: typeof compTreeControl !== "undefined" ? compTreeControl : null
    readonly property var ctxBimTreeModel: typeof bimTreeModel !== "undefined" ? bimTreeModel : null
    readonly property var ctxBimTreeControl: typeof bimTreeControl !== "undefined" ? bimTreeControl : null
    readonly property var ctxGisTreeModel: typeof gisTreeModel !== "undefined" ? gisTreeModel : null
    readonly property var ctxGisTreeControl: typeof gisTreeControl !== "undefined" ? gisTreeControl : null
    readonly property var ctxSubCompModel: typeof subCompModel !== "undefined" ? subCompModel : null
    readonly property var ctxSubCompControl: typeof subCompControl !== "undefined" ? subCompControl : null
    readonly property var ctxInfoCardContller: typeof infoCardContller !== "undefined" ? infoCardContller : null
    readonly property var ctxProjCardData: typeof projCardData !== "undefined" ? projCardData : null
    readonly property var ctxCompCardData: typeof compCardData !== "undefined" ? compCardData : null
    readonly property var ctxBimRefCompData: typeof bimRefCompData !== "undefined" ? bimRefCompData : null
    readonly property var ctxGisCardData: typeof gisCardData !== "undefined" ? gisCardData : null
    readonly property var ctxCompTempData: typeof compTempData !== "undefined" ? compTempData : null
    readonly property var ctxCompTempDesModel: typeof compTempDesModel !== "undefined" ? compTempDesModel : null
    readonly property var ctxFloorMatchedCtrl: typeof floorMatchedCtrl !== "undefined" ? floorMatchedCtrl : null
    readonly property var ctxFloorModel: typeof floorModel !== "undefined" ? floorModel : null
    readonly property var ctxPosTranslateMgr: typeof posTranslateMgr !== "undefined" ? posTranslateMgr : null
    readonly property var ctxCompArrayMgr: typeof compArrayMgr !== "undefined" ? compArrayMgr : null
    readonly property var ctxFlattenControl: typeof flattenControl !== "undefined" ? flattenControl : null
    readonly property var ctxTerrainCtrl: typeof terrainCtrl !== "undefined" ? terrainCtrl : null
    readonly property var ctxTerModel: typeof terModel !== "undefined" ? terModel : null
    readonly property var ctxPhotoModel: typeof photoModel !== "undefined" ? photoModel : null
    readonly property var ctxI3sModel: typeof i3sModel !== "undefined" ? i3sModel : null
    readonly property var ctxOsmControl: typeof osmControl !== "undefined" ? osmControl : null
    readonly property var ctxCloudModelMgr: typeof cloudModelMgr !== "undefined" ? cloudModelMgr : null
    readonly property var ctxProgModel: typeof progModel !== "undefined" ? progModel : null
    readonly property var ctxBizDialogMgr: typeof bizDialogMgr !== "undefined" ? bizDialogMgr : null
    readonly property var ctxWeatherSource: typeof weatherSource !== "undefined" ? weatherSource : null
    readonly property var ctxRoamSource: typeof roamSource !== "undefined" ? roamSource : null
    readonly property var ctxDisplaySource: typeof displaySource !== "undefined" ? displaySource : null

    implicitWidth: 1280
    implicitHeight: 800

    function panelNamed(name) {
        makeToolPanels()
        for (var i = 0; i < overlays.children.length; ++i)
            if (overlays.children[i].objectName === name) return overlays.children[i]
        return null
    }
    // The progress display of the resource imports, opened and closed by its controller;
    // closed, it forgets the last import's name and progress, which the next import may not set.
    property bool progressOpen: false
    function openProgressDialog() { progressOpen = true }
    function closeProgressDialog() {
        progressOpen = false
        if (ctxProgModel) ctxProgModel.Clear()
    }
    // The OpenStreetMap region page, made the first time it is opened.
    function openWebEngine(url) {
        osmWebLoader.active = true
        osmWebLoader.item.url = url
        osmWebLoader.item.visible = true
    }
    function togglePanel(name) {
        var panel = panelNamed(name)
        if (!panel) return
        if (panel.visible) panel.close()
        else panel.visible = true
    }

    EditorToolBar {
        id: toolBar
        objectName: "toolBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        editContext: root.editContext
        viewController: root.ctxViewController
        bimControl: root.ctxBimControl
        visibleControll: root.ctxVisibleControll
        projectController: root.ctxProjectController
        componentObject: root.ctxComponentObject
        posTranslateMgr: root.ctxPosTranslateMgr
        panels: ({
            posTransDialog: root.ctxPosTranslateMgr !== null,
            compArrayDialog: root.ctxCompArrayMgr !== null,
            regionItem: root.ctxFlattenControl !== null,
            resCategoryItem: root.ctxTerrainCtrl !== null,
            osmWebItem: root.ctxOsmControl !== null,
            cloudModelItem: root.ctxCloudModelMgr !== null,
            convertItem: root.ctxVxmConvertMgr !== null,
            roamItem: root.ctxPhysicsTool !== null,
            sceneModelItem: root.ctxSceneModel !== null,
            bimDownloadItem: root.ctxDownLoadModel !== null && root.ctxBimControl !== null,
            floorMatchItem: root.ctxFloorMatchedCtrl !== null && root.ctxFloorModel !== null,
            weatherItem: root.ctxWeatherSource !== null,
            roamModeItem: root.ctxRoamSource !== null,
            displayItem: root.ctxDisplaySource !== null
        })
        onTogglePanel: root.togglePanel(name)
    }

    SidePanel {
        id: side
        objectName: "sidePanel"
        anchors.left: parent.left
        anchors.top: toolBar.bottom
        anchors.bottom: parent.bottom
        width: 300
        compTreeModel: root.ctxCompTreeModel
        compTreeControl: root.ctxCompTreeControl
        bimTreeModel: root.ctxBimTreeModel
        bimTreeControl: root.ctxBimTreeControl
        gisTreeModel: root.ctxGisTreeModel
        gisTreeControl: root.ctxGisTreeControl
        subCompModel: root.ctxSubCompModel
        subCompControl: root.ctxSubCompControl
        subFloorModel: root.ctxSubFloorModel
        typeModel: root.ctxTypeModel
        visibleControll: root.ctxVisibleControll
    }

    PropertyPanel {
        id: cards
        objectName: "propertyPanel"
        anchors.right: parent.right
        anchors.top: toolBar.bottom
        anchors.bottom: parent.bottom
        width: 280
        infoCardContller: root.ctxInfoCardContller
        editContext: root.editContext
        projCardData: root.ctxProjCardData
        compCardData: root.ctxCompCardData
        bimRefCompData: root.ctxBimRefCompData
        gisCardData: root.ctxGisCardData
        compTempData: root.ctxCompTempData
        compTempDesModel: root.ctxCompTempDesModel
    }

    // The 3D view: the edit frame keeps the engine widget under the
    // placeholder and places "bizEvent" over it; the panels in it keep the
    // pointer in QML while they are shown.
    Item {
        id: view3d
        objectName: "bizEvent_unigineItem"
        anchors.left: side.right
        anchors.right: cards.left
        anchors.top: toolBar.bottom
        anchors.bottom: parent.bottom
    }

    Item {
        objectName: "bizEvent"
        x: view3d.x
        y: view3d.y
        width: view3d.width
        height: view3d.height

        Item {
            anchors.fill: parent

            Item {
                id: overlays
                anchors.fill: parent
                z: 1

                Loader {
                    id: osmWebLoader
                    objectName: "osmWebLoader"
                    x: 20
                    y: 20
                    active: false
                    source: "OsmWebPage.qml"
                    onLoaded: item.osmControl = Qt.binding(function() { return root.ctxOsmControl })
                }
                CompArrayItem {
                    z: 1
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.topMargin: 10
                    compArrayMgr: root.ctxCompArrayMgr
                }
                PlaceModeHint {
                    z: 1
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.topMargin: 10
                    floatViewController: root.ctxFloatViewController
                }
                ProgressDisplay {
                    z: 1
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 20
                    progModel: root.ctxProgModel
                    shown: root.progressOpen
                }
                Rectangle {
                    id: tip
                    z: 1
                    objectName: "tipBox"
                    property string title: ""
                    property string text: ""
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 20
                    width: 260
                    height: 60
                    visible: false
                    color: EConfig.eDialogBackground
                    Column {
                        anchors.fill: parent
                        anchors.margins: 8
                        EText { text: tip.title; font.bold: true }
                        EText { text: tip.text; width: parent.width }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: tip.visible = false
                    }
                }
            }
        }
    }

    // The tool panels over the 3D view, hidden until opened, made into the overlay layer once
    // the edit frame has shown its first picture, or before when one is asked for by name.
    property QtObject toolPanels: null
    function makeToolPanels() {
        if (toolPanels) return
        var component = Qt.createComponent("ToolPanels.qml")
        toolPanels = component.createObject(root, {layer: overlays, editor: root})
        if (!toolPanels) console.warn("ToolPanels.qml: " + component.errorString())
    }

    // The busy box while a project opens; as a modal dialog it keeps the pointer in QML.
    BusyDialog {
        id: busy
        objectName: "editorBusy"
        z: 10
        visible: false
        text: "工程加载中..."
        onVisibleChanged: if (root.editContext) root.editContext.dialogShownCount += visible ? 1 : -1
    }

    // The menu and the help the home page's title bar asks for; open, they count as the editor's dialogs.
    EditorMenu {
        id: menu
        z: 11
        editContext: root.editContext
        onHelpAsked: help.open()
        onShownChanged: if (root.editContext) root.editContext.dialogShownCount += shown ? 1 : -1
    }
    HelpPage {
        id: help
        z: 12
        onShownChanged: if (root.editContext) root.editContext.dialogShownCount += shown ? 1 : -1
    }

    Connections {
        target: root.editContext
        ignoreUnknownSignals: true
        function onShowMenu() { menu.open() }
        function onHideMenu() { menu.close() }
        function onShowHelp() { help.open() }
        function onSigShowTip(title, text) {
            tip.title = title
            tip.text = text
            tip.visible = true
        }
        // Type 1 is the BIM dialog's own busy box.
        function onSigOpenBusyDialog(dialogType) { if (dialogType === 0) busy.visible = true }
        function onSigCloseBusyDialog(dialogType) { if (dialogType === 0) busy.visible = false }
    }
}
