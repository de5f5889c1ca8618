import QtQuick 2.15
import QtQuick.Controls 1.4 as Controls1

// A one-column tree of the model's editTreeRole.
Controls1.TreeView {
    id: tree

    property string editTreeRole: "title"
    property int treeStyleHeight: 46

    headerVisible: false
    frameVisible: false
    style: ETreeStyle { treeStyleTopHeight: tree.treeStyleHeight }

    Controls1.TableViewColumn {
        role: tree.editTreeRole
        width: tree.viewport.width
    }
}
