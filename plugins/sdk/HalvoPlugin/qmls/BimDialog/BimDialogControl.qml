import QtQuick 2.15

// The dialog for linking BIM or DWG models, created hidden in the editor's
// scene; the editor opens it through openBimDialog or openDWGBimDialog.
Item {
    id: control
    width: 420
    height: 480

    function open(dwg) {
        panel.reset()
        panel.visible = true
        if (dwg)
            pdsMgr.getDWGBimProj()
        else
            pdsMgr.getBimProj()
    }
    function openBimDialog() {
        open(false)
    }
    function openDWGBimDialog() {
        open(true)
    }

    PanelFirm {
        id: panel
        objectName: "bimControlDialog"
        anchors.fill: control
        visible: false
        onVisibleChanged: {
            if (visible)
                pdsMgr.onOpenDialog()
            else
                pdsMgr.onCloseDialog()
        }
    }
}
