import QtQuick 2.15
import "qrc:/EditorShared/qmls"

// The edit buttons under a tree; each is offered only by the controllers that have it.
Row {
    id: actions

    property var controller: null
    // The tree whose current component can be shown again, and the visibility controller that shows it.
    property var tree: null
    property var visibleControll: null
    property bool canCopy: true
    property bool canGroup: true

    spacing: 4

    ETextBtn {
        objectName: "treeDelete"
        text: "删除"
        enabled: actions.controller !== null
        onClick: actions.controller.deleteSelections()
    }
    ETextBtn {
        objectName: "treeShow"
        text: "显示"
        enabled: actions.visibleControll !== null && actions.tree !== null
        onClick: {
            var record = actions.tree.currentRecord()
            if (record) actions.visibleControll.updateCompVisible(record.text2)
        }
    }
    ETextBtn {
        objectName: "treeCopy"
        text: "复制"
        visible: actions.canCopy
        enabled: actions.controller !== null
        onClick: actions.controller.copySelections()
    }
    ETextBtn {
        objectName: "treeGroup"
        text: "组合"
        visible: actions.canGroup
        enabled: actions.controller !== null
        onClick: actions.controller.groupSelections()
    }
    ETextBtn {
        objectName: "treeSplit"
        text: "拆分"
        visible: actions.canGroup
        enabled: actions.controller !== null
        onClick: actions.controller.groupSplitSelections()
    }
}
