import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// Terrain, oblique-photography and I3S services to add to the project.
EditorPanel {
    id: panel

    property var terrainCtrl: null
    property var terModel: null
    property var photoModel: null
    property var i3sModel: null

    objectName: "resCategoryItem"
    title: "地形与倾斜摄影"
    width: 340

    // The service's published layers, asked for again each time the panel opens;
    // they arrive while the window goes on.
    property var mapLayers: terrainCtrl ? terrainCtrl.mapLayers : []
    property var terrainLayers: terrainCtrl ? terrainCtrl.terrainLayers : []
    property var photoLayers: terrainCtrl ? terrainCtrl.photoLayers : []
    onVisibleChanged: {
        if (visible && terrainCtrl) terrainCtrl.refreshGisLayers()
    }

    EText {
        objectName: "gisLayersError"
        width: parent.width
        text: panel.terrainCtrl && panel.terrainCtrl.gisLayersError !== ""
              ? "无法获取服务的图层：" + panel.terrainCtrl.gisLayersError : ""
        visible: text !== ""
        wrapMode: Text.Wrap
    }

    ResourceList {
        objectName: "terrainList"
        width: parent.width
        title: "地形"
        listModel: panel.terModel
        serviceLayers: panel.mapLayers
        setAddress: function(row, address) { panel.terModel.setTerAddr(row, address) }
        // Each map lies on the terrain picked for it, on flat ground without one.
        pathLayers: panel.terrainLayers
        setPath: function(row, address) { panel.terModel.setPath(row, address) }
    }
    ResourceList {
        objectName: "photoList"
        width: parent.width
        title: "倾斜摄影"
        listModel: panel.photoModel
        serviceLayers: panel.photoLayers
        setAddress: function(row, address) { panel.photoModel.setUrl(row, address) }
    }
    ResourceList {
        objectName: "i3sList"
        width: parent.width
        title: "I3S"
        listModel: panel.i3sModel
        setAddress: function(row, address) { panel.i3sModel.entry(row).url = address }
    }
    Row {
        spacing: 8
        Biz.EDialogTextBtn {
            objectName: "resImport"
            text: "导入"
            onClick: {
                panel.terrainCtrl.slotTerImportAction(false)
                panel.visible = false
            }
        }
        Biz.EDialogTextBtn {
            text: "取消"
            onClick: panel.close()
        }
    }
}
