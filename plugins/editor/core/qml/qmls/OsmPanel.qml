import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// OpenStreetMap buildings of a region around the project's centre: chosen on
// the region page, or the region's OSM JSON pasted.
EditorPanel {
    id: panel

    property var osmControl: null
    property var viewController: null
    property string centre: ""

    objectName: "osmWebItem"
    title: "OSM 建筑导入"

    onVisibleChanged: if (visible && osmControl) centre = String(osmControl.GetProjCenterPosition())

    EText {
        objectName: "osmCentre"
        text: "工程中心: " + panel.centre
    }
    Biz.EDialogTextBtn {
        objectName: "osmChooseRegion"
        text: "在地图上选择区域"
        enabled: panel.viewController !== null
        onClick: {
            panel.viewController.importExternalSource(2)
            panel.visible = false
        }
    }
    EText { text: "或粘贴区域的 OSM JSON" }
    ETextArea {
        id: region
        objectName: "osmRegionText"
        // A region's data runs to megabytes.
        maximumLength: 2147483647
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
