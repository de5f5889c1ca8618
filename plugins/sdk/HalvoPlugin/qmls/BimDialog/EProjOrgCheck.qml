import QtQuick 2.15
import QtQuick.Controls 2.15

// The department picker: the organisation tree in a drop-down, all of it
// expanded; choosing a department filters the list by it.
Item {
    id: picker
    height: 34

    property string chosenName: ""

    function reset() {
        chosenName = ""
        tree.close()
    }

    // The tree's items in display order with their depth.
    function flatten() {
        var rows = []
        function visit(parent, depth) {
            for (var row = 0; row < orgModel.rowCount(parent); ++row) {
                var index = orgModel.index(row, 0, parent)
                rows.push({"title": orgModel.data(index, 257), "depth": depth})
                visit(index, depth + 1)
            }
        }
        visit(orgModel.index(-1, -1), 0)
        return rows
    }

    Button {
        objectName: "orgCheckButton"
        anchors.fill: picker
        text: picker.chosenName === "" ? "所有工程" : picker.chosenName
        onClicked: {
            departments.model = picker.flatten()
            tree.open()
        }
    }

    Popup {
        id: tree
        objectName: "orgPopup"
        y: picker.height
        width: picker.width
        height: 220
        padding: 4
        ListView {
            id: departments
            objectName: "orgList"
            width: tree.availableWidth
            height: tree.availableHeight
            clip: true
            delegate: ItemDelegate {
                objectName: "org_" + modelData.title.id
                width: departments.width
                height: 30
                leftPadding: 8 + modelData.depth * 16
                icon.source: modelData.title.canSelect ? "../images/org_project.png" : "../images/org_company.png"
                text: modelData.title.name
                onClicked: {
                    picker.chosenName = modelData.title.name
                    tree.close()
                    pdsMgr.searchBydeptId(modelData.title.id)
                }
            }
        }
    }
}
