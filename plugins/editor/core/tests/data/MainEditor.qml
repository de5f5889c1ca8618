import QtQuick 2.12

// The editor's main file as the tests need it: a side panel with a status
// square that takes a colour for each signal of the editor context, and the
// 3D area with the engine's placeholder and the item that routes its input.
Item {
    id: root

    Rectangle {
        objectName: "sidePanel"
        width: 200
        height: root.height
        color: "#2050a0"
        Rectangle {
            id: status
            objectName: "status"
            x: 20
            y: 20
            width: 160
            height: 160
            color: "#000000"
        }
    }

    Item {
        id: placeholder
        objectName: "bizEvent_unigineItem"
        x: 200
        width: root.width - 200
        height: root.height
    }

    Item {
        objectName: "bizEvent"
        Item {
            anchors.fill: parent
            Item {
                anchors.fill: parent
            }
        }
    }

    Connections {
        target: editConext
        function onShowMenu() { status.color = "#ff0000" }
        function onHideMenu() { status.color = "#00ffff" }
        function onShowHelp() { status.color = "#0000ff" }
        function onSigShowTip(title, text) {
            status.color = title === "提示" ? "#00ff00" : title === "警告" ? "#ffff00" : "#ff00ff"
        }
    }
}
