import QtQuick 2.15

// The tool panels over the 3D view, all hidden until opened: drawn in `layer`,
// with the edit frame's objects from `editor` (the main page). A file of its
// own, so that the panels' files are read only when the panels are made.
QtObject {
    id: panels

    required property Item layer
    required property Item editor

    property Item posTrans: PosTransDialog {
        parent: panels.layer
        x: 20
        y: 20
        posTranslateMgr: panels.editor.ctxPosTranslateMgr
    }
    property Item compArray: CompArrayDialog {
        parent: panels.layer
        x: 20
        y: 20
        compArrayMgr: panels.editor.ctxCompArrayMgr
    }
    property Item region: RegionPanel {
        parent: panels.layer
        x: 20
        y: 20
        flattenControl: panels.editor.ctxFlattenControl
        regionController: panels.editor.ctxRegionController
    }
    property Item resources: ResCategoryPanel {
        parent: panels.layer
        x: 20
        y: 20
        terrainCtrl: panels.editor.ctxTerrainCtrl
        terModel: panels.editor.ctxTerModel
        photoModel: panels.editor.ctxPhotoModel
        i3sModel: panels.editor.ctxI3sModel
    }
    property Item osm: OsmPanel {
        parent: panels.layer
        x: 20
        y: 20
        osmControl: panels.editor.ctxOsmControl
        viewController: panels.editor.ctxViewController
    }
    property Item cloud: CloudModelPanel {
        parent: panels.layer
        x: 20
        y: 20
        cloudModelMgr: panels.editor.ctxCloudModelMgr
    }
    property Item convert: ConvertPanel {
        parent: panels.layer
        x: 20
        y: 20
        vxmConvertMgr: panels.editor.ctxVxmConvertMgr
        vxmUpdateModel: panels.editor.ctxVxmUpdateModel
        bizDialogMgr: panels.editor.ctxBizDialogMgr
    }
    property Item roam: RoamPanel {
        parent: panels.layer
        x: 20
        y: 20
        physicsTool: panels.editor.ctxPhysicsTool
    }
    property Item scenes: SceneModelPanel {
        parent: panels.layer
        x: 20
        y: 20
        sceneModel: panels.editor.ctxSceneModel
    }
    property Item bimDownloads: BimDownloadPanel {
        parent: panels.layer
        x: 20
        y: 20
        bimControl: panels.editor.ctxBimControl
        downLoadModel: panels.editor.ctxDownLoadModel
    }
    property Item weather: BizPanelHost {
        parent: panels.layer
        objectName: "weatherItem"
        x: 20
        y: 20
        title: "天气"
        source: "qrc:/bizhub/qmls/Weather.qml"
        dataSource: panels.editor.ctxWeatherSource
    }
    property Item roamMode: BizPanelHost {
        parent: panels.layer
        objectName: "roamModeItem"
        x: 20
        y: 20
        title: "漫游方式"
        source: "qrc:/bizhub/qmls/Physics.qml"
        dataSource: panels.editor.ctxRoamSource
    }
    property Item display: BizPanelHost {
        parent: panels.layer
        objectName: "displayItem"
        x: 20
        y: 20
        title: "显示"
        source: "qrc:/bizhub/qmls/Display.qml"
        dataSource: panels.editor.ctxDisplaySource
    }
    property Item floorMatch: FloorMatchPanel {
        parent: panels.layer
        x: 20
        y: 20
        floorMatchedCtrl: panels.editor.ctxFloorMatchedCtrl
        floorModel: panels.editor.ctxFloorModel
    }
}
