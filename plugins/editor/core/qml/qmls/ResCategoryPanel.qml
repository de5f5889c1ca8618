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

    // The service's published layers, read again each time the panel opens.
    property var mapLayers: []
    property var terrainLayers: []
    property var photoLayers: []
    onVisibleChanged: {
        if (!visible || !terrainCtrl) return
        mapLayers = terrainCtrl.getGisUrlByType(1)
        terrainLayers = terrainCtrl.getGisUrlByType(0)
        photoLayers = terrainCtrl.getGisUrlByType(2)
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
