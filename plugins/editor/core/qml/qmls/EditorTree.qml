import QtQuick 2.15
import QtQuick.Controls 1.4 as Controls1
import QtQml.Models 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// One of the editor's trees over a tree model whose items carry their record
// under the role "title" ("text1" name, "text2" GUID, "image1" icon). Its
// selection goes to the tree controller, which edits the selected items.
ETree {
    id: tree

    // The tree controller; null until its controller exists.
    property var controller: null
    // The GIS tree reports its selection under its own name.
    property bool gisTree: false
    // The record key of the name shown.
    property string nameKey: "text1"
    // The record key of a check box shown before the name; none when empty.
    property string checkKey: ""

    // The check box of a row was clicked; checked is its new state.
    signal checkToggled(var record, bool checked)

    // The record of the current row; undefined without one.
    function currentRecord() {
        return tree.model && tree.currentIndex.valid ? tree.model.data(tree.currentIndex, Qt.UserRole + 1) : undefined
    }

    selectionMode: Controls1.SelectionMode.ExtendedSelection
    selection: ItemSelectionModel { id: selectionModel; model: tree.model }

    // Called by the tree controllers: whether the row of the index is expanded; the root always is.
    function hasExpand(index) {
        return !index || !index.valid || tree.isExpanded(index)
    }
    // Called by the tree controllers: scrolls until the row that many visible rows down shows.
    function postionByListView(row) {
        tree.__listView.positionViewAtIndex(row, ListView.Contain)
    }
    function reload() {
        var held = !gisTree && controller !== null
        if (held) {
            controller.addSelectedIndex()
            controller.setSelState(true)
        }
        var current = tree.model
        tree.model = null
        tree.model = current
        if (held) controller.setSelState(false)
    }

    // The row menu of the trees whose controller moves the selected items: "移到此处" drops them on the row.
    Rectangle {
        id: rowMenu
        objectName: "treeRowMenu"
        property var target: null
        visible: false
        z: 10
        width: moveHere.width + 8
        height: moveHere.height + 8
        color: EConfig.eBackGround
        border.color: EConfig.eTitleText
        ETextBtn {
            id: moveHere
            objectName: "treeMoveHere"
            anchors.centerIn: parent
            text: "移到此处"
            onClick: {
                rowMenu.visible = false
                if (tree.controller && rowMenu.target) tree.controller.dragSelections(rowMenu.target)
            }
        }
    }

    itemDelegate: Item {
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            enabled: tree.controller !== null && typeof tree.controller.dragSelections === "function"
            onClicked: {
                var at = mapToItem(tree, mouse.x, mouse.y)
                rowMenu.target = styleData.index
                rowMenu.x = Math.min(at.x, tree.width - rowMenu.width)
                rowMenu.y = Math.min(at.y, tree.height - rowMenu.height)
                rowMenu.visible = true
            }
        }
        Rectangle {
            id: check
            objectName: "treeCheck"
            readonly property bool checked: tree.checkKey !== "" && styleData.value && styleData.value[tree.checkKey] === true
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: tree.checkKey === "" ? 0 : 14
            height: 14
            visible: tree.checkKey !== ""
            color: checked ? EConfig.eSelectedText : "transparent"
            border.color: EConfig.eTitleText
            border.width: 1
            MouseArea {
                anchors.fill: parent
                onClicked: tree.checkToggled(styleData.value, !check.checked)
            }
        }
        Image {
            id: icon
            anchors.left: check.right
            anchors.leftMargin: tree.checkKey === "" ? 0 : 4
            anchors.verticalCenter: parent.verticalCenter
            source: styleData.value && styleData.value.image1 ? styleData.value.image1 : ""
        }
        EText {
            anchors.left: icon.right
            anchors.leftMargin: 4
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: styleData.value && styleData.value[tree.nameKey] ? styleData.value[tree.nameKey] : ""
            color: styleData.selected ? EConfig.eSelectedText : EConfig.textColor
        }
    }

    onDoubleClicked: {
        if (controller) controller.doubleClicked(selectionModel, index)
    }

    Connections {
        target: tree.model
        ignoreUnknownSignals: true
        function onExpand(index) { tree.expand(index) }
        function onCollapse(index) { tree.collapse(index) }
        function onReflushModel() { tree.reload() }
        function onClearSelected() { selectionModel.clear() }
    }

    Connections {
        target: selectionModel
        function onSelectionChanged(selected, deselected) {
            rowMenu.visible = false
            if (!tree.controller) return
            // The component manager edits the tree the user works in.
            tree.controller.setSelModel(selectionModel)
            if (tree.gisTree) tree.controller.gisSelectChanged(selected, deselected, selectionModel)
            else tree.controller.compSelectionChanged(selected, deselected, selectionModel)
        }
    }

    onControllerChanged: if (controller) controller.setSelModel(selectionModel)
    Component.onCompleted: if (controller) controller.setSelModel(selectionModel)
}
