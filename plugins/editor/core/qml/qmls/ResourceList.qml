import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// One list of resource addresses to import: add an address typed or one of
// the service's published layers, remove an entry; where the entries take a
// second service (a map's terrain), pick it for each entry from the
// service's layers of that kind.
Column {
    id: list

    property alias title: heading.text
    property var listModel: null
    // The service's layers of the list's kind, [{"id", "url"}].
    property var serviceLayers: []
    // Stores the address of the entry at the row.
    property var setAddress: function(row, address) {}
    // The service's layers of the entries' second service, [{"id", "url"}]; none: the entries take none.
    property var pathLayers: []
    // Stores the second service of the entry at the row.
    property var setPath: function(row, address) {}

    function addAddress(address) {
        list.listModel.addModel()
        list.setAddress(list.listModel.rowCount() - 1, address)
    }

    spacing: 4

    EText { id: heading }
    ListView {
        width: parent.width
        height: Math.min(contentHeight, 90)
        clip: true
        model: list.listModel
        delegate: Row {
            id: entryRow
            property int row: index
            spacing: 6
            EText {
                width: 200
                text: listData.addr !== undefined ? listData.addr : listData.url
            }
            ETextBtn {
                text: "删除"
                onClick: list.listModel.delModel(index)
            }
            // The entry's second service: the picked layer marked, picked again it is taken back.
            Repeater {
                model: list.pathLayers
                delegate: ETextBtn {
                    readonly property bool picked: listData.path === modelData.url
                    objectName: list.objectName + "Row" + entryRow.row + "Path_" + modelData.id
                    text: modelData.id
                    label.color: picked ? EConfig.eSelectedText : EConfig.textColor
                    onClick: list.setPath(entryRow.row, picked ? "" : modelData.url)
                }
            }
        }
    }
    Flow {
        width: parent.width
        spacing: 6
        Repeater {
            model: list.serviceLayers
            delegate: ETextBtn {
                objectName: list.objectName + "Layer_" + modelData.id
                text: modelData.id
                enabled: list.listModel !== null
                onClick: list.addAddress(modelData.url)
            }
        }
    }
    Row {
        spacing: 6
        ETextField {
            id: address
            objectName: list.objectName + "Address"
            width: 190
            placeholderText: "服务地址"
        }
        ETextBtn {
            objectName: list.objectName + "Add"
            text: "添加"
            enabled: list.listModel !== null && address.text !== ""
            onClick: {
                list.addAddress(address.text)
                address.text = ""
            }
        }
    }
}
