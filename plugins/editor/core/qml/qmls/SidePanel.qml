import QtQuick 2.15
import QtQuick.Layouts 1.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// The trees of the open project, one at a time: components, BIM projects,
// GIS resources and the sub-project's components, each with its edit buttons,
// and the floors of the BIM projects, whose categories isolate their components.
Rectangle {
    id: panel

    property var compTreeModel: null
    property var compTreeControl: null
    property var bimTreeModel: null
    property var bimTreeControl: null
    property var gisTreeModel: null
    property var gisTreeControl: null
    property var subCompModel: null
    property var subCompControl: null
    property var subFloorModel: null
    property var typeModel: null
    property var visibleControll: null
    property int current: 0
    // The page shown: the one picked, or the first tree the project has when it has none of that kind
    // (a BIM project's model rows show at once, without a click on their tab).
    readonly property int shown: pages[current].model !== null ? current : firstPage()

    function firstPage() {
        for (var i = 0; i < pages.length; ++i)
            if (pages[i].model !== null) return i
        return current
    }

    readonly property var pages: [
        {title: "构件", model: compTreeModel, control: compTreeControl, copy: true, group: true},
        {title: "BIM", model: bimTreeModel, control: bimTreeControl, copy: false, group: false},
        {title: "GIS", model: gisTreeModel, control: gisTreeControl, copy: false, group: false},
        {title: "子构件", model: subCompModel, control: subCompControl, copy: true, group: true},
        {title: "楼层", model: subFloorModel, control: null, copy: false, group: false},
        {title: "类型", model: typeModel, control: null, copy: false, group: false}
    ]

    color: EConfig.eGlobalBackGround

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            Layout.fillWidth: true
            Repeater {
                model: panel.pages.length
                ETextBtn {
                    objectName: "sideTab" + index
                    width: Math.floor(panel.width / panel.pages.length)
                    height: 32
                    text: panel.pages[index].title
                    color: panel.shown === index ? EConfig.eSelectedBackGround : EConfig.eBackGround
                    visible: panel.pages[index].model !== null
                    onClick: panel.current = index
                }
            }
        }

        StackLayout {
            id: trees
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: panel.shown

            EditorTree {
                objectName: "compTreeView"
                model: panel.compTreeModel
                controller: panel.compTreeControl
            }
            EditorTree {
                objectName: "bimTreeView"
                model: panel.bimTreeModel
                controller: panel.bimTreeControl
            }
            EditorTree {
                objectName: "gisTreeView"
                model: panel.gisTreeModel
                controller: panel.gisTreeControl
                gisTree: true
            }
            EditorTree {
                objectName: "subCompTreeView"
                model: panel.subCompModel
                controller: panel.subCompControl
            }
            EditorTree {
                objectName: "floorTreeView"
                model: panel.subFloorModel
                mouseRows: false
                nameKey: "name"
                onClicked: panel.subFloorModel.floorXiaoLeiSelect(index)
            }
            EditorTree {
                objectName: "typeTreeView"
                model: panel.typeModel
                mouseRows: false
                nameKey: "name"
                checkKey: "visible"
                onCheckToggled: panel.visibleControll.updateVisible(record.sysName, checked)
            }
        }

        TreeActions {
            Layout.margins: 4
            visible: controller !== null
            controller: panel.pages[panel.shown].control
            canCopy: panel.pages[panel.shown].copy
            canGroup: panel.pages[panel.shown].group
            tree: trees.children[panel.shown]
            visibleControll: panel.visibleControll
        }
    }
}
