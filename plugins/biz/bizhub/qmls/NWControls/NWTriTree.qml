import QtQuick 2.7
import QtQuick.Controls 1.4

// A tree of check boxes over a model whose items carry Qt.CheckStateRole
// ("checkState") and a display text ("display"); a click asks the owner to
// change the state through nodeCheckChanged.
TreeView {
    id: tree
    property var treeModel: null
    // Counts the model's changes, so that the boxes read their states again.
    property int changes: 0
    signal nodeCheckChanged(var theIndex, int chkState)

    Connections {
        target: tree.treeModel
        ignoreUnknownSignals: true
        function onDataChanged() { ++tree.changes }
    }

    model: treeModel
    headerVisible: false
    backgroundVisible: false
    alternatingRowColors: false
    frameVisible: false

    function expandAllNodes() {
        if (!treeModel) return
        var pending = [null]
        while (pending.length > 0) {
            var parentIndex = pending.pop()
            var rows = parentIndex === null ? treeModel.rowCount() : treeModel.rowCount(parentIndex)
            for (var row = 0; row < rows; ++row) {
                var index = parentIndex === null ? treeModel.index(row, 0) : treeModel.index(row, 0, parentIndex)
                tree.expand(index)
                pending.push(index)
            }
        }
    }

    TableViewColumn { role: "display" }

    itemDelegate: Item {
        Rectangle {
            id: box
            objectName: "check:" + styleData.value
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            color: "transparent"
            border.color: NWGlobal.textColor
            readonly property int state: tree.changes >= 0 && tree.treeModel
                                         ? tree.treeModel.data(styleData.index, Qt.CheckStateRole) : 0
            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: box.state === Qt.Checked ? 8 : 2
                visible: box.state !== Qt.Unchecked
                color: "#1473e6"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: tree.nodeCheckChanged(styleData.index, box.state === Qt.Checked ? Qt.Unchecked : Qt.Checked)
            }
        }
        Text {
            anchors.left: box.right
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: styleData.value !== undefined ? styleData.value : ""
            color: NWGlobal.textColor
            font.family: NWGlobal.fontFamily
            font.pixelSize: NWGlobal.fontSize
        }
    }
}
