import QtQuick 2.15
import QtQml.Models 2.15

// A list of the model's items; a non-empty searchText shows only the items
// whose text (listDataFunc), lower-cased, contains it lower-cased.
ListView {
    id: list

    property string searchText: ""
    property alias sourceModel: visualModel.model
    property alias itemDelegate: visualModel.delegate
    // The number of items and the searchable text of one; by default the
    // model's count and each item's "display" role.
    property var listCountFunc: function() { return visualModel.items.count }
    property var listDataFunc: function(index) { return String(visualModel.items.get(index).model.display) }

    model: visualModel

    function refillSelection() {
        var text = searchText.toLowerCase()
        var items = visualModel.items
        if (items.count > 0) items.removeGroups(0, items.count, "selectedGroup")
        var count = listCountFunc()
        for (var i = 0; i < count; ++i) {
            if (String(listDataFunc(i)).toLowerCase().indexOf(text) !== -1) items.addGroups(i, 1, "selectedGroup")
        }
    }

    onSearchTextChanged: refillSelection()

    DelegateModel {
        id: visualModel
        filterOnGroup: list.searchText === "" ? "items" : "selectedGroup"
        groups: [
            DelegateModelGroup { name: "selectedGroup" }
        ]
        items.onChanged: if (list.searchText !== "") list.refillSelection()
    }
}
