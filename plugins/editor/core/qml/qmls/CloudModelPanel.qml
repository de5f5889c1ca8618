import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz
import "qrc:/EditorShared/qmls/Config"

// The cloud model library: its templates by state, downloaded or imported with a click.
EditorPanel {
    id: panel

    property var cloudModelMgr: null

    objectName: "cloudModelItem"
    title: "模型库"
    width: 320

    onVisibleChanged: if (visible && cloudModelMgr) cloudModelMgr.onShow()

    Row {
        spacing: 6
        Repeater {
            model: ["全部", "本地", "云端"]
            ETextBtn {
                text: modelData
                onClick: panel.cloudModelMgr.setFilterKey(index)
            }
        }
    }
    EText {
        text: panel.cloudModelMgr ? "本地 " + panel.cloudModelMgr.localCount + " / 云端 " + panel.cloudModelMgr.cloudCount : ""
    }
    ListView {
        width: parent.width
        height: 160
        clip: true
        model: panel.cloudModelMgr ? panel.cloudModelMgr.models : []
        delegate: Rectangle {
            width: ListView.view.width
            height: 28
            color: entry.containsMouse ? EConfig.eHoveredBackGround : "transparent"
            EText {
                anchors.fill: parent
                anchors.leftMargin: 6
                text: modelData.name !== undefined ? modelData.name : ""
            }
            MouseArea {
                id: entry
                anchors.fill: parent
                hoverEnabled: true
                onClicked: panel.cloudModelMgr.onClick(modelData.name)
            }
        }
    }
}
