import QtQuick 2.15
import QtQuick.Controls 2.15

// The panel of the dialog: the department picker, a search on the model
// names, and the list with its download and simplified-model buttons.
Rectangle {
    id: panel
    color: "#252e3a"
    border.color: "#3d4a5a"

    property string searchText: ""
    property string errorText: ""
    property bool completenessFirst: false

    function reset() {
        searchText = ""
        searchField.text = ""
        errorText = ""
        orgCheck.reset()
        completenessFirst = false
    }

    function matches(entry) {
        return searchText === "" || entry.name.indexOf(searchText) >= 0
    }

    Text {
        objectName: "bimDialogTitle"
        x: 16
        y: 12
        color: "#ffffff"
        font.pixelSize: 16
        text: pdsMgr.bViewDWGBimList ? "关联DWG模型" : "关联BIM模型"
    }
    Button {
        objectName: "bimDialogClose"
        anchors.right: panel.right
        anchors.top: panel.top
        anchors.margins: 6
        width: 28
        height: 28
        text: "×"
        onClicked: panel.visible = false
    }

    EProjOrgCheck {
        id: orgCheck
        objectName: "orgCheck"
        x: 16
        y: 48
        width: panel.width - 32
    }
    TextField {
        id: searchField
        objectName: "bimSearch"
        x: 16
        y: 92
        width: panel.width - 32
        placeholderText: "搜索"
        onTextChanged: panel.searchText = text
    }

    Row {
        id: options
        objectName: "simplifyOptions"
        x: 16
        y: 136
        spacing: 16
        visible: !pdsMgr.bViewDWGBimList && editConext.isMainProject
        EditCheckBox {
            objectName: "performanceFirst"
            text: "性能优先"
            checked: !panel.completenessFirst
            onClicked: panel.completenessFirst = false
        }
        EditCheckBox {
            objectName: "completenessFirst"
            text: "完整度优先"
            checked: panel.completenessFirst
            onClicked: panel.completenessFirst = true
        }
    }

    ListView {
        id: list
        objectName: "bimList"
        x: 16
        y: 170
        width: panel.width - 32
        height: panel.height - 210
        clip: true
        spacing: 4
        model: pdsMgr.bimProjList
        delegate: Rectangle {
            id: entry
            objectName: "bimEntry_" + index
            width: list.width
            height: panel.matches(modelData) ? 36 : 0
            visible: height > 0
            color: "#2f3a48"
            Image {
                x: 6
                anchors.verticalCenter: entry.verticalCenter
                width: 20
                height: 20
                source: modelData.profImg
                visible: modelData.profImg !== ""
                ToolTip.visible: iconArea.containsMouse
                ToolTip.text: modelData.profTipText
                MouseArea {
                    id: iconArea
                    anchors.fill: parent
                    hoverEnabled: true
                }
            }
            Text {
                x: 34
                anchors.verticalCenter: entry.verticalCenter
                color: "#e0e6ee"
                text: modelData.name
            }
            Button {
                objectName: "simplify_" + index
                anchors.right: download.left
                anchors.rightMargin: 4
                anchors.verticalCenter: entry.verticalCenter
                height: 28
                // The options row goes first while the dialog is torn down.
                visible: !!options && options.visible
                text: "转换概要模型"
                onClicked: pdsMgr.convertSimplyMode(modelData.guid, panel.completenessFirst)
            }
            Button {
                id: download
                objectName: "download_" + index
                anchors.right: entry.right
                anchors.verticalCenter: entry.verticalCenter
                width: 28
                height: 28
                text: "↓"
                ToolTip.visible: hovered
                ToolTip.text: "下载模型"
                onClicked: {
                    if (bimControl.checkBimProjValid(modelData.guid, editConext.isMainProject)) {
                        panel.errorText = ""
                        pdsMgr.downLoadBimProj(modelData.guid)
                    } else {
                        panel.errorText = "BIM工程不能重复导入"
                    }
                }
            }
        }
    }

    Text {
        objectName: "bimDialogError"
        x: 16
        anchors.bottom: panel.bottom
        anchors.bottomMargin: 12
        color: "#ff6b6b"
        text: panel.errorText
    }
}
