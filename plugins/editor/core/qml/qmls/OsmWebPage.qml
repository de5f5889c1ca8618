import QtQuick 2.15
import QtWebEngine 1.10
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// The OpenStreetMap region page of the editor: once the page has the
// region's buildings, their JSON text goes to the OSM import.
EditorPanel {
    id: panel

    property var osmControl: null
    property alias url: view.url
    readonly property alias pageTitle: view.title

    objectName: "osmWebPage"
    title: "OSM 区域选择"
    width: 640

    WebEngineView {
        id: view
        objectName: "osmWebView"
        width: parent.width
        height: 420
        // The page is a local file that asks the query service on the net.
        settings.localContentCanAccessRemoteUrls: true
        onTitleChanged: {
            if (title !== "osm-region-ready") return
            runJavaScript("takeOsmRegion()", function(json) {
                if (json && panel.osmControl) panel.osmControl.exportOSMRegion(json)
                panel.close()
            })
        }
    }
    Row {
        spacing: 8
        Biz.EDialogTextBtn {
            objectName: "osmWebImport"
            text: "导入区域建筑"
            onClick: view.runJavaScript("startImport()")
        }
        Biz.EDialogTextBtn {
            text: "取消"
            onClick: panel.close()
        }
    }
}
