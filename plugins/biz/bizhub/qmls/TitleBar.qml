import QtQuick 2.7
import QuickCmdReceiver 1.0

// The main window's caption: background, logo, the system buttons and extra
// buttons. The C++ title bar reads canMove to drag the window and writes maximized.
Rectangle {
    id: root
    anchors.fill: parent
    color: "transparent"

    property bool canMove: false
    property var menuBtns: []
    property alias bgImage: background.source
    property alias logo: logoImage.source
    property bool maximized: false

    function setBtnVisible(id, visible) {
        for (var i = 0; i < menuBtns.length; ++i) {
            if (menuBtns[i].id === id) {
                menuBtns[i].visible = visible
                extraButtons.model = menuBtns
                return
            }
        }
    }

    QuickCmdReceiver { id: cmdReceiver }

    Image {
        id: background
        anchors.fill: parent
        source: "qrc:/bizhub/qmls/images/bg_title.png"
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onDoubleClicked: cmdReceiver.AsynExec("MAXSZFRAME")
        onPressed: root.canMove = true
        onReleased: root.canMove = false
    }

    Image {
        id: logoImage
        anchors.centerIn: parent
    }

    Item {
        id: systemButtons
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        width: 128
        height: 32

        Row {
            spacing: 0
            Repeater {
                model: [
                    { "name": "zuozhanshi", "command": "WARRoomCommand" },
                    { "name": "winmin", "command": "MINSZFRAME" },
                    { "name": "", "command": "MAXSZFRAME" },
                    { "name": "winclose", "command": "CLOSEFRAME" }
                ]
                delegate: Image {
                    objectName: modelData.command
                    property bool hovered: false
                    readonly property string baseName: modelData.name !== "" ? modelData.name
                                                                             : (root.maximized ? "winmax" : "winnmax")
                    width: 32
                    height: 32
                    sourceSize.width: 32
                    sourceSize.height: 32
                    source: "qrc:/bizhub/qmls/images/" + baseName + (hovered ? "_hover.png" : ".png")
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: parent.hovered = true
                        onExited: parent.hovered = false
                        onClicked: cmdReceiver.AsynExec(modelData.command)
                    }
                }
            }
        }
    }

    ListView {
        id: extraButtons
        anchors.top: systemButtons.top
        anchors.bottom: systemButtons.bottom
        anchors.right: systemButtons.left
        width: root.menuBtns.length * 32
        layoutDirection: Qt.RightToLeft
        orientation: ListView.Horizontal
        model: root.menuBtns
        focus: true
        interactive: false
        spacing: 0
        delegate: Image {
            property bool hovered: false
            width: modelData.visible ? 32 : 0
            height: modelData.visible ? 32 : 0
            source: hovered ? modelData.imagehover : modelData.image
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onEntered: parent.hovered = true
                onExited: parent.hovered = false
            }
        }
    }
}
