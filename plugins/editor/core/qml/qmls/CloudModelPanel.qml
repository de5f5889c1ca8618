import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz
import "qrc:/EditorShared/qmls/Config"

// The cloud model library: its templates with their thumbnails, a page at a
// time, filtered by state, kind and name; a click on an entry's state
// downloads or imports it.
EditorPanel {
    id: panel

    property var cloudModelMgr: null
    // The entries whose name holds the searched text.
    readonly property var shownModels: {
        const models = cloudModelMgr ? cloudModelMgr.models : []
        const key = search.text
        return Array.prototype.filter.call(models, function(entry) { return entry.name.indexOf(key) >= 0 })
    }

    // The page of the shown entries, perPage at a time.
    property int page: 0
    readonly property int perPage: 6
    readonly property int pageCount: Math.max(1, Math.ceil(shownModels.length / perPage))

    objectName: "cloudModelItem"
    title: "模型库"
    width: 320

    onVisibleChanged: if (visible && cloudModelMgr) cloudModelMgr.onShow()
    onPageCountChanged: if (page >= pageCount) page = pageCount - 1

    Row {
        spacing: 6
        Repeater {
            // Filter keys: 0 every state, 2 downloaded, 1 in the cloud.
            model: [{text: "全部", key: 0}, {text: "本地", key: 2}, {text: "云端", key: 1}]
            ETextBtn {
                objectName: "libState" + modelData.key
                text: modelData.text
                onClick: {
                    panel.page = 0
                    panel.cloudModelMgr.setFilterKey(modelData.key)
                }
            }
        }
        Repeater {
            // Categories: 1 level-of-detail models (10), 10 other models (100).
            model: [{text: "全部类型", key: 0}, {text: "LOD", key: 1}, {text: "模型", key: 10}]
            ETextBtn {
                objectName: "libCategory" + modelData.key
                text: modelData.text
                onClick: {
                    panel.page = 0
                    panel.cloudModelMgr.setCategory(modelData.key)
                }
            }
        }
    }
    ETextField {
        id: search
        objectName: "libSearch"
        width: parent.width
        placeholderText: "搜索模型"
        onTextChanged: panel.page = 0
    }
    EText {
        objectName: "libCounts"
        text: panel.cloudModelMgr ? "本地 " + panel.cloudModelMgr.localCount + " / 云端 " + panel.cloudModelMgr.cloudCount : ""
    }
    EText {
        objectName: "libServiceError"
        width: parent.width
        visible: text !== ""
        wrapMode: Text.WordWrap
        color: EConfig.tipTextColor
        text: panel.cloudModelMgr ? panel.cloudModelMgr.serviceError : ""
    }
    Column {
        objectName: "libList"
        width: parent.width
        height: panel.perPage * 56
        Repeater {
            model: panel.shownModels.slice(panel.page * panel.perPage, (panel.page + 1) * panel.perPage)
            delegate: Rectangle {
                objectName: "libEntry_" + modelData.name
                width: parent.width
                height: 56
                color: hover.containsMouse ? EConfig.eHoveredBackGround : "transparent"
                MouseArea {
                    id: hover
                    anchors.fill: parent
                    hoverEnabled: true
                }
                Image {
                    objectName: "libThumb_" + modelData.name
                    x: 4
                    anchors.verticalCenter: parent.verticalCenter
                    width: 48
                    height: 48
                    fillMode: Image.PreserveAspectFit
                    source: modelData.icon
                }
                Column {
                    x: 60
                    width: parent.width - 100
                    anchors.verticalCenter: parent.verticalCenter
                    EText {
                        width: parent.width
                        elide: Text.ElideRight
                        text: modelData.name
                    }
                    EText {
                        objectName: "libTip_" + modelData.name
                        width: parent.width
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        color: EConfig.eTitleText
                        text: modelData.isDownloading ? "下载中 " + modelData.percent + "%" : modelData.stateTip
                    }
                }
                Rectangle {
                    objectName: "libProgress_" + modelData.name
                    x: 60
                    y: parent.height - 8
                    width: (parent.width - 100) * modelData.percent / 100
                    height: 4
                    visible: modelData.isDownloading || modelData.isImporting
                    color: EConfig.eSelectedText
                }
                Image {
                    objectName: "libAction_" + modelData.name
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    source: modelData.stateIcon
                    opacity: modelData.isDownloading || modelData.isImporting ? 0.4 : 1
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: panel.cloudModelMgr.onClick(modelData.name)
                    }
                }
            }
        }
    }
    Row {
        spacing: 6
        ETextBtn {
            objectName: "libPrevPage"
            text: "上一页"
            enabled: panel.page > 0
            onClick: panel.page -= 1
        }
        EText {
            objectName: "libPage"
            text: (panel.page + 1) + " / " + panel.pageCount
        }
        ETextBtn {
            objectName: "libNextPage"
            text: "下一页"
            enabled: panel.page < panel.pageCount - 1
            onClick: panel.page += 1
        }
    }
}
