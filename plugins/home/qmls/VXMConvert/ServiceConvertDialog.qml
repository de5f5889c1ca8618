import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/EditorShared/qmls"

// The server-conversion dialog of one BIM project: its converted models, the
// packages on their way and the service's conversions with state, queue place,
// progress and the reason of a failure; new packages, replacements, deleting
// one or all (each asked first; the buttons wait for the service's answer),
// the service's failed conversions and why the last operation failed. Its
// search box lists the rows whose name holds the text; a converted one chosen
// there is selected.
Rectangle {
    id: dialog

    property var manager: null
    property var rows: null
    property string selectedGuid: ""
    property int convertType: 0
    // A delete waits for the service's answer.
    property bool deleting: false

    function askDelete(guid, name) {
        deleteQuestion.guid = guid
        deleteQuestion.text = guid === "" ? "确定取消全部模型的转换？" : "确定删除模型“" + name + "”？"
        deleteQuestion.open()
    }
    function open() {
        selectedGuid = ""
        pathInput.text = ""
        search.text = ""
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

    Text {
        x: parent.width - 330
        y: 14
        color: "#b0b6c4"
        font.pixelSize: 12
        text: dialog.rows ? "可更新模型 " + (dialog.revision >= 0 ? dialog.rows.getValidCount() : 0) : ""
    }
    // Read through these, bindings follow the rows' changes.
    property int revision: 0
    Connections {
        target: dialog.rows
        function onRowsInserted() { dialog.revision++ }
        function onRowsRemoved() { dialog.revision++ }
        function onDataChanged() { dialog.revision++ }
        function onModelReset() { dialog.revision++ }
    }
    readonly property var matches: {
        const text = search.text.toLowerCase()
        if (!rows || text.length === 0 || revision < 0) return []
        const found = []
        for (let i = 0; i < rows.getCount(); ++i) {
            const name = rows.getName(i)
            if (name.toLowerCase().indexOf(text) >= 0) found.push({"index": i, "name": name, "valid": rows.getValidName(i) !== ""})
        }
        return found
    }
    Rectangle {
        x: parent.width - 216
        y: 10
        width: 200
        height: 24
        color: "#1f2330"
        TextInput {
            id: search
            objectName: "convertSearch"
            anchors.fill: parent
            anchors.margins: 5
            color: "white"
            font.pixelSize: 12
            clip: true
            Text {
                visible: search.text.length === 0
                color: "#8a90a0"
                font.pixelSize: 12
                text: "搜索模型"
            }
        }
    }
    Column {
        x: parent.width - 216
        y: 36
        z: 2
        Repeater {
            model: dialog.matches
            delegate: Rectangle {
                objectName: "convertMatch_" + modelData.name
                width: 200
                height: 24
                color: "#3d4a66"
                Text {
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    color: modelData.valid ? "white" : "#8a90a0"
                    font.pixelSize: 12
                    text: modelData.name
                }
                // The row shown in the list; a converted one is selected for its update too.
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        list.positionViewAtIndex(modelData.index, ListView.Contain)
                        const shown = list.itemAtIndex(modelData.index)
                        if (modelData.valid && shown) dialog.selectedGuid = shown.row.guid
                        search.text = ""
                    }
                }
            }
        }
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
                    enabled: !dialog.deleting
                    onClicked: dialog.askDelete(row.guid, row.name)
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

    Text {
        objectName: "convertDialogFailure"
        x: 16
        y: parent.height - 142
        width: parent.width - 32
        color: "#e06060"
        font.pixelSize: 12
        elide: Text.ElideRight
        text: dialog.manager ? dialog.manager.dialogFailure : ""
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
                                               (modelData.name === "CancelAll" && !dialog.deleting) ||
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
                            dialog.askDelete("", "")
                        } else {
                            dialog.close()
                        }
                    }
                }
            }
        }
    }

    Connections {
        target: dialog.manager
        function onDeleteFinished(vxmGuid, ok, reason) { dialog.deleting = false }
    }

    EMessageBox {
        id: deleteQuestion
        objectName: "convertDeleteQuestion"
        // Empty: every model of the project.
        property string guid: ""
        parent: Overlay.overlay
        title: guid === "" ? "全部取消" : "删除模型"
        yesText: guid === "" ? "确定" : "删除"
        onYesClick: {
            dialog.deleting = true
            if (guid === "") dialog.manager.delAllVxmModel()
            else dialog.manager.delVxmModel(guid)
        }
    }
}
