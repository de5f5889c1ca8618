import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// The editor's menu at its upper left corner: saving, undo and redo, and the
// help. A click beside it closes it; it keeps the pointer while shown.
Rectangle {
    id: menu

    property var editContext: null

    signal helpAsked()
    signal shownChanged(bool shown)

    function open() { visible = true }
    function close() { visible = false }

    objectName: "editorMenu"
    anchors.fill: parent
    color: "transparent"
    visible: false
    onVisibleChanged: shownChanged(visible)

    readonly property var entries: [
        {name: "save", text: "保存工程", run: function() { menu.editContext.saveProject() }},
        {name: "undo", text: "撤销", run: function() { menu.editContext.actionUndo() }},
        {name: "redo", text: "重做", run: function() { menu.editContext.actionRedo() }},
        {name: "help", text: "帮助", run: function() { menu.helpAsked() }}
    ]

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onPressed: menu.close()
    }
    Rectangle {
        x: 8
        y: 8
        width: 160
        height: entries.length * 36
        color: EConfig.eDialogBackground
        border.width: 1
        border.color: EConfig.eDialogBorder
        Column {
            Repeater {
                model: menu.entries
                delegate: Rectangle {
                    objectName: "menu_" + modelData.name
                    width: 160
                    height: 36
                    color: entryArea.containsMouse ? "#3d7bf7" : "transparent"
                    EText {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.text
                    }
                    MouseArea {
                        id: entryArea
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: menu.editContext !== null || modelData.name === "help"
                        onClicked: {
                            menu.close()
                            menu.entries[index].run()
                        }
                    }
                }
            }
        }
    }
}
