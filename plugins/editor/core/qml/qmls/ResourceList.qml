import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// One list of resource addresses to import: add an address typed or one of
// the service's published layers, remove an entry.
Column {
    id: list

    property alias title: heading.text
    property var listModel: null
    // The service's layers of the list's kind, [{"id", "url"}].
    property var serviceLayers: []
    // Stores the address of the entry at the row.
    property var setAddress: function(row, address) {}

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
            spacing: 6
            EText {
                width: 200
                text: listData.addr !== undefined ? listData.addr : listData.url
            }
            ETextBtn {
                text: "删除"
                onClick: list.listModel.delModel(index)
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
