import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// OpenStreetMap buildings of a region around the project's centre.
EditorPanel {
    id: panel

    property var osmControl: null
    property string centre: ""

    objectName: "osmWebItem"
    title: "OSM 建筑导入"

    onVisibleChanged: if (visible && osmControl) centre = String(osmControl.GetProjCenterPosition())

    EText {
        objectName: "osmCentre"
        text: "工程中心: " + panel.centre
    }
    EText { text: "区域 (GeoJSON)" }
    ETextArea {
        id: region
        width: parent.width
        height: 80
    }
    Row {
        spacing: 8
        Biz.EDialogTextBtn {
            objectName: "osmImport"
            text: "导入"
            enabled: region.text !== ""
            onClick: {
                panel.osmControl.exportOSMRegion(region.text)
                panel.visible = false
            }
        }
        Biz.EDialogTextBtn {
            text: "取消"
            onClick: panel.close()
        }
    }
}
