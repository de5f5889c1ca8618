import QtQuick 2.7
import QtQuick.Controls 2.2
import NWControls 1.0

// The roaming panel: the roaming mode, VR and the movement speed.
BizPanel {
    id: panel
    image: "qrc:/bizhub/qmls/images/bg_physics.png"
    width: 324
    height: 202

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 6

        Item {
            width: parent.width
            height: 40
            Image {
                id: wanderIcon
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/bizhub/qmls/images/icon_wander.png"
            }
            ComboBox {
                id: modes
                objectName: "modes"
                anchors.left: wanderIcon.right
                anchors.leftMargin: 10
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                model: ["空间漫游(鼠标)", "空间漫游(键盘)", "步行漫游", "驾车漫游", "无人机漫游"]
                currentIndex: panel.dataSource ? panel.dataSource.wanderMode : 0
                onActivated: {
                    panel.dataSource.SetWanderMode(index, textAt(index))
                    modes.focus = false
                }
                delegate: ItemDelegate {
                    width: modes.width
                    height: 25
                    highlighted: modes.highlightedIndex === index
                    contentItem: Text {
                        text: modelData
                        color: NWGlobal.textColor
                        font.family: NWGlobal.fontFamily
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle { color: highlighted || hovered ? "#57556d" : "#33304c" }
                }
                background: Rectangle {
                    implicitWidth: 120
                    implicitHeight: 30
                    color: modes.pressed ? "#57556d" : "#33304c"
                }
                contentItem: Text {
                    leftPadding: 15
                    text: modes.displayText
                    color: NWGlobal.textColor
                    opacity: 0.8
                    font.family: NWGlobal.fontFamily
                    verticalAlignment: Text.AlignVCenter
                }
                indicator: Image {
                    width: 16
                    height: 16
                    x: modes.width - width - 5
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/bizhub/qmls/images/combo_arrow.png"
                }
                popup: Popup {
                    y: modes.height - 1
                    width: modes.width
                    padding: 2
                    implicitHeight: contentItem.implicitHeight + 4
                    contentItem: ListView {
                        implicitHeight: contentHeight
                        clip: true
                        model: modes.popup.visible ? modes.delegateModel : null
                    }
                    background: Rectangle { color: "#33304c" }
                }
            }
        }

        Item {
            width: parent.width
            height: 32
            Image {
                id: vrIcon
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/bizhub/qmls/images/icon_vr.png"
            }
            Text {
                anchors.left: vrIcon.right
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "开启VR"
                color: NWGlobal.textColor
                font.family: NWGlobal.fontFamily
                font.pixelSize: NWGlobal.fontSize
            }
            CheckBox {
                id: vr
                objectName: "vr"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                tristate: false
                checked: panel.dataSource ? panel.dataSource.vr : false
                onClicked: panel.dataSource.SetVr(checked)
                indicator: Image {
                    width: 32
                    height: 32
                    source: vr.checked ? "qrc:/bizhub/qmls/images/checkboxYes.png"
                                       : "qrc:/bizhub/qmls/images/checkboxNo.png"
                }
            }
        }

        Item {
            width: parent.width
            height: 32
            Image {
                id: speedIcon
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/bizhub/qmls/images/icon_speed.png"
            }
            Text {
                anchors.left: speedIcon.right
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "移动速度"
                color: NWGlobal.textColor
                font.family: NWGlobal.fontFamily
                font.pixelSize: NWGlobal.fontSize
            }
        }

        Slider {
            id: speed
            objectName: "speed"
            width: parent.width
            height: 40
            from: 0
            to: 1
            value: panel.dataSource ? panel.dataSource.speed : 0
            onValueChanged: if (panel.dataSource) panel.dataSource.SetSpeed(value)
            background: Rectangle {
                x: speed.leftPadding
                y: speed.topPadding + speed.availableHeight / 2 - height / 2
                width: speed.availableWidth
                height: 4
                radius: 2
                color: "#a3a3ac"
                Rectangle {
                    width: speed.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: "#6c6c73"
                }
            }
            handle: Item {
                x: speed.leftPadding + speed.visualPosition * (speed.availableWidth - width)
                y: speed.topPadding + speed.availableHeight / 2 - height / 2
                width: 22
                height: 22
                Rectangle { anchors.fill: parent; radius: 11; color: "#ffc000"; opacity: 0.618 }
                Rectangle { anchors.centerIn: parent; width: 12; height: 12; radius: 6; color: "#ffc000" }
            }
        }
    }
}
