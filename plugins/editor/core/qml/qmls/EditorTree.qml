import QtQuick 2.15
import QtQuick.Controls 1.4 as Controls1
import QtQml.Models 2.15
import CMouseArea 1.0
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
    // The rows take presses, double clicks and drags through their mouse areas;
    // off, the tree view's own clicks serve.
    property bool mouseRows: true

    // The check box of a row was clicked; checked is its new state.
    signal checkToggled(var record, bool checked)

    // The row a drag of rows last entered and its index; null for none.
    property var dropRow: null
    property var dropIndex: null

    // The record of the current row; undefined without one.
    function currentRecord() {
        var index = selectionModel.currentIndex
        return tree.model && index.valid ? tree.model.data(index, Qt.UserRole + 1) : undefined
    }
    // A press on a row: alone, added or removed with Ctrl, a range with Shift.
    function rowPressed(rowMouse, index, leftButton, ctrl, shift) {
        if (!leftButton) return
        if (shift) rowMouse.selectAllItems(index, selectionModel)
        else if (ctrl) selectionModel.select(index, ItemSelectionModel.Toggle)
        else rowMouse.selectItem(index, selectionModel)
        selectionModel.setCurrentIndex(index, ItemSelectionModel.NoUpdate)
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

    itemDelegate: Item {
        CMouseArea {
            id: rowMouse
            objectName: "treeRow:" + (styleData.value && styleData.value.text2 ? styleData.value.text2 : "")
            anchors.fill: parent
            enabled: tree.mouseRows
            Component.onCompleted: setTreeItem(tree)
            onPressed: tree.rowPressed(rowMouse, styleData.index, bLeftBtn, bCtrl, bShift)
            onDoubleClicked: if (tree.controller) tree.controller.doubleClicked(selectionModel, styleData.index)
            onEnter: {
                if (!bDrag) return
                tree.dropRow = rowMouse
                tree.dropIndex = styleData.index
            }
            onExit: if (bDrag && tree.dropRow === rowMouse) tree.dropRow = null
            onDragFinish: {
                if (tree.controller && tree.controller.dragSelections && tree.dropRow)
                    tree.controller.dragSelections(tree.dropIndex)
                tree.dropRow = null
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
