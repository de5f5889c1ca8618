import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// The editor over the engine view: the tool bar, the trees on the left, the
// property cards on the right and, over the 3D view, the tool panels. The
// objects come from the edit frame's context; a controller that the tab's
// project mode does not create leaves its part inactive.
Item {
    id: root

    readonly property var editContext: typeof editConext !== "undefined" ? editConext : null
    readonly property var viewControllerObject: typeof viewController !== "undefined" ? viewController : null

    function context(value) { return value === undefined ? null : value }

    implicitWidth: 1280
    implicitHeight: 800

    function panelNamed(name) {
        for (var i = 0; i < overlays.children.length; ++i)
            if (overlays.children[i].objectName === name) return overlays.children[i]
        return null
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
        viewController: root.viewControllerObject
        bimControl: root.context(typeof bimControl !== "undefined" ? bimControl : undefined)
        visibleControll: root.context(typeof visibleControll !== "undefined" ? visibleControll : undefined)
        projectController: root.context(typeof projectController !== "undefined" ? projectController : undefined)
        componentObject: root.context(typeof componentObject !== "undefined" ? componentObject : undefined)
        panels: ({
            posTransDialog: posTrans.posTranslateMgr !== null,
            compArrayDialog: compArray.compArrayMgr !== null,
            regionItem: region.flattenControl !== null,
            resCategoryItem: resources.terrainCtrl !== null,
            osmWebItem: osm.osmControl !== null,
            cloudModelItem: cloud.cloudModelMgr !== null
        })
        onTogglePanel: root.togglePanel(name)
    }

    SidePanel {
        id: side
        objectName: "sidePanel"
        anchors.left: parent.left
        anchors.top: toolBar.bottom
        anchors.bottom: parent.bottom
        width: 260
        compTreeModel: root.context(typeof compTreeModel !== "undefined" ? compTreeModel : undefined)
        compTreeControl: root.context(typeof compTreeControl !== "undefined" ? compTreeControl : undefined)
        bimTreeModel: root.context(typeof bimTreeModel !== "undefined" ? bimTreeModel : undefined)
        bimTreeControl: root.context(typeof bimTreeControl !== "undefined" ? bimTreeControl : undefined)
        gisTreeModel: root.context(typeof gisTreeModel !== "undefined" ? gisTreeModel : undefined)
        gisTreeControl: root.context(typeof gisTreeControl !== "undefined" ? gisTreeControl : undefined)
        subCompModel: root.context(typeof subCompModel !== "undefined" ? subCompModel : undefined)
        subCompControl: root.context(typeof subCompControl !== "undefined" ? subCompControl : undefined)
    }

    PropertyPanel {
        id: cards
        objectName: "propertyPanel"
        anchors.right: parent.right
        anchors.top: toolBar.bottom
        anchors.bottom: parent.bottom
        width: 280
        infoCardContller: root.context(typeof infoCardContller !== "undefined" ? infoCardContller : undefined)
        projCardData: root.context(typeof projCardData !== "undefined" ? projCardData : undefined)
        compCardData: root.context(typeof compCardData !== "undefined" ? compCardData : undefined)
        bimRefCompData: root.context(typeof bimRefCompData !== "undefined" ? bimRefCompData : undefined)
        gisCardData: root.context(typeof gisCardData !== "undefined" ? gisCardData : undefined)
    }

    // The 3D view: the engine widget lies under the placeholder; the panels
    // over it keep the pointer in QML while they are shown.
    Item {
        objectName: "bizEvent"
        anchors.left: side.right
        anchors.right: cards.left
        anchors.top: toolBar.bottom
        anchors.bottom: parent.bottom

        Item {
            anchors.fill: parent

            Item {
                id: overlays
                anchors.fill: parent
                z: 1

                PosTransDialog {
                    id: posTrans
                    x: 20
                    y: 20
                    editContext: root.editContext
                    posTranslateMgr: root.context(typeof posTranslateMgr !== "undefined" ? posTranslateMgr : undefined)
                }
                CompArrayDialog {
                    id: compArray
                    x: 20
                    y: 20
                    editContext: root.editContext
                    compArrayMgr: root.context(typeof compArrayMgr !== "undefined" ? compArrayMgr : undefined)
                }
                RegionPanel {
                    id: region
                    x: 20
                    y: 20
                    editContext: root.editContext
                    flattenControl: root.context(typeof flattenControl !== "undefined" ? flattenControl : undefined)
                }
                ResCategoryPanel {
                    id: resources
                    x: 20
                    y: 20
                    editContext: root.editContext
                    terrainCtrl: root.context(typeof terrainCtrl !== "undefined" ? terrainCtrl : undefined)
                    terModel: root.context(typeof terModel !== "undefined" ? terModel : undefined)
                    photoModel: root.context(typeof photoModel !== "undefined" ? photoModel : undefined)
                    i3sModel: root.context(typeof i3sModel !== "undefined" ? i3sModel : undefined)
                }
                OsmPanel {
                    id: osm
                    x: 20
                    y: 20
                    editContext: root.editContext
                    osmControl: root.context(typeof osmControl !== "undefined" ? osmControl : undefined)
                }
                CloudModelPanel {
                    id: cloud
                    x: 20
                    y: 20
                    editContext: root.editContext
                    cloudModelMgr: root.context(typeof cloudModelMgr !== "undefined" ? cloudModelMgr : undefined)
                }
                CompArrayItem {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.topMargin: 10
                    compArrayMgr: compArray.compArrayMgr
                }
                ProgressDisplay {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 20
                    progModel: root.context(typeof progModel !== "undefined" ? progModel : undefined)
                }
                Rectangle {
                    id: tip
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

            Item {
                objectName: "bizEvent_unigineItem"
                anchors.fill: parent
            }
        }
    }

    Connections {
        target: root.editContext
        ignoreUnknownSignals: true
        function onSigShowTip(title, text) {
            tip.title = title
            tip.text = text
            tip.visible = true
        }
    }
}
