import QtQuick 2.7
import NWControls 1.0

// The display panel: a check-box tree of the data source's model.
BizPanel {
    id: panel
    image: "qrc:/bizhub/qmls/images/bg_display.png"
    width: 324
    height: 465

    NWTriTree {
        id: triTree
        objectName: "triTree"
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 20
        anchors.bottomMargin: 20
        treeModel: panel.dataSource ? panel.dataSource.treeModel : null
        onNodeCheckChanged: panel.dataSource.TreeNodeCheck(theIndex, chkState)
    }

    Connections {
        target: panel.dataSource
        ignoreUnknownSignals: true
        function onExpandAll() { panel.dataSource.ExpandAll(triTree) }
    }
}
