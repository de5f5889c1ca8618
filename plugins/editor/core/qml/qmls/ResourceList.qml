import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// One list of resource addresses to import: add an address, remove an entry.
Column {
    id: list

    property alias title: heading.text
    property var listModel: null
    // Stores the address of the entry at the row.
    property var setAddress: function(row, address) {}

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
                text: typeof addr !== "undefined" ? addr : typeof url !== "undefined" ? url : ""
            }
            ETextBtn {
                text: "删除"
                onClick: list.listModel.delModel(index)
            }
        }
    }
    Row {
        spacing: 6
        ETextField {
            id: address
            width: 190
            placeholderText: "服务地址"
        }
        ETextBtn {
            objectName: list.objectName + "Add"
            text: "添加"
            enabled: list.listModel !== null && address.text !== ""
            onClick: {
                list.listModel.addModel()
                list.setAddress(list.listModel.rowCount() - 1, address.text)
                address.text = ""
            }
        }
    }
}
