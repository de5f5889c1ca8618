import QtQuick 2.15

// The server-conversion dialog of one BIM project: its converted models, the
// packages on their way and the service's conversions with state, queue place,
// progress and the reason of a failure; new packages, replacements, deleting
// one or all, and the service's failed conversions.
Rectangle {
    id: dialog

    property var manager: null
    property var rows: null
    property string selectedGuid: ""
    property int convertType: 0

    function open() {
        selectedGuid = ""
        pathInput.text = ""
        visible = true
    }
    function close() {
        visible = false
        if (manager) manager.clearCurBimProj()
    }

    visible: false
    anchors.centerIn: parent
    width: 560
    height: 520
    color: "#2d3345"
    border.color: "#3d7bf7"

    Text {
        x: 16
        y: 14
        color: "white"
        text: "服务端转换"
    }

    ListView {
        id: list
        objectName: "convertRows"
        x: 16
        y: 44
        width: parent.width - 32
        height: 230
        clip: true
        model: dialog.rows
        delegate: Rectangle {
            readonly property var row: listData
            objectName: "convertRow_" + row.name
            width: ListView.view.width
            height: 44
            color: dialog.selectedGuid === row.guid ? "#3d4a66" : "transparent"
            MouseArea {
                anchors.fill: parent
                enabled: row.state === 0
                onClicked: dialog.selectedGuid = row.guid
            }
            Image {
                x: 4
                y: 6
                width: 20
                height: 20
                source: row.image
            }
            Text {
                x: 32
                y: 4
                color: "white"
                text: row.name
            }
            Text {
                objectName: "convertRowText_" + row.name
                x: 32
                y: 22
                color: "#b0b6c4"
                font.pixelSize: 12
                text: row.pointText + (row.sort > 0 ? "排在" + row.sort + "位" : "") +
                      (row.reason.length > 0 ? " " + row.reason : "")
            }
            Rectangle {
                x: 260
                y: 26
                width: 160
                height: 6
                visible: row.state === 6
                color: "#555b6b"
                Rectangle {
                    width: parent.width * row.process
                    height: parent.height
                    color: "#3d7bf7"
                }
            }
            Rectangle {
                objectName: "convertDelete_" + row.name
                x: parent.width - 56
                y: 10
                width: 48
                height: 24
                visible: row.state !== 0
                color: "#555b6b"
                Text {
                    anchors.centerIn: parent
                    color: "white"
                    font.pixelSize: 12
                    text: "删除"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: dialog.manager.delVxmModel(row.guid)
                }
            }
        }
    }

    Column {
        objectName: "convertFailures"
        x: 16
        y: 282
        spacing: 2
        Repeater {
            model: dialog.manager ? dialog.manager.failedArray : []
            delegate: Text {
                color: "#e06060"
                font.pixelSize: 12
                text: modelData.name + " " + modelData.faildDate + " " + modelData.msg
            }
        }
    }

    Rectangle {
        x: 16
        y: parent.height - 120
        width: parent.width - 32
        height: 28
        color: "#1f2330"
        TextInput {
            id: pathInput
            objectName: "convertPackagePath"
            anchors.fill: parent
            anchors.margins: 6
            color: "white"
            clip: true
        }
    }

    Row {
        x: 16
        y: parent.height - 84
        spacing: 6
        Repeater {
            model: [{"type": 0, "label": "分层 性能优先"}, {"type": 1, "label": "分层 质量优先"}, {"type": 2, "label": "静态模型"}]
            delegate: Rectangle {
                objectName: "convertType_" + modelData.type
                width: 100
                height: 24
                color: dialog.convertType === modelData.type ? "#3d7bf7" : "#555b6b"
                Text {
                    anchors.centerIn: parent
                    color: "white"
                    font.pixelSize: 12
                    text: modelData.label
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: dialog.convertType = modelData.type
                }
            }
        }
    }

    Row {
        x: 16
        y: parent.height - 44
        spacing: 8
        Repeater {
            model: [{"name": "Browse", "label": "选择文件"}, {"name": "Add", "label": "新增模型"},
                {"name": "Update", "label": "更新模型"}, {"name": "CancelAll", "label": "全部取消"},
                {"name": "Close", "label": "关闭"}]
            delegate: Rectangle {
                readonly property bool usable: modelData.name === "Browse" || modelData.name === "Close" ||
                                               modelData.name === "CancelAll" ||
                                               (pathInput.text.length > 0 &&
                                                (modelData.name === "Add" || dialog.selectedGuid.length > 0))
                objectName: "convert" + modelData.name
                width: 90
                height: 28
                color: usable ? "#3d7bf7" : "#555b6b"
                Text {
                    anchors.centerIn: parent
                    color: "white"
                    text: modelData.label
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: parent.usable && dialog.manager !== null
                    onClicked: {
                        if (modelData.name === "Browse") {
                            globalFileDialog.reset()
                            globalFileDialog.nameFilters = ["vxm(*.vxm)"]
                            globalFileDialog.open(function (path) { pathInput.text = path }, null)
                        } else if (modelData.name === "Add") {
                            dialog.manager.addVxmModel(pathInput.text, dialog.convertType)
                        } else if (modelData.name === "Update") {
                            dialog.manager.updateVxmModel(pathInput.text, dialog.selectedGuid, dialog.convertType)
                            dialog.selectedGuid = ""
                        } else if (modelData.name === "CancelAll") {
                            dialog.manager.delAllVxmModel()
                        } else {
                            dialog.close()
                        }
                    }
                }
            }
        }
    }
}
