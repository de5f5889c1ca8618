import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// The progress of a running resource import or of work on the UI thread.
Rectangle {
    id: display

    property var progModel: null
    // Opened by the main page while an import runs.
    property bool shown: true

    objectName: "progressDisplay"
    width: 320
    height: 56
    radius: 4
    color: EConfig.eDialogBackground
    visible: shown && progModel !== null && (progModel.bTerActivity || progModel.bPhotoActivity || progModel.bI3SActivity
                                              || progModel.bWorkActivity)

    EText {
        id: name
        objectName: "progressName"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        text: display.progModel ? display.progModel.name : ""
    }
    ProgressBar {
        objectName: "progressBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        from: 0
        to: 100
        value: display.progModel ? display.progModel.curProg : 0
    }
}
