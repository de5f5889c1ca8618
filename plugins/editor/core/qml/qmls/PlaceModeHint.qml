import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// What the running placement tool asks of the user, over the view.
Rectangle {
    id: hint

    property var floatViewController: null

    readonly property var hints: ({
        1: "水面：在视图中框选区域，然后生成",
        2: "掩膜：在视图中框选区域，然后生成",
        3: "压平：在视图中框选区域，然后生成",
        4: "地形洞：调整洞的尺寸，然后生成"
    })
    readonly property int mode: floatViewController ? floatViewController.placeMode : 0

    objectName: "placeModeHint"
    width: text.implicitWidth + 24
    height: 32
    radius: 4
    visible: hints[mode] !== undefined
    color: EConfig.eDialogBackground

    EText {
        id: text
        objectName: "placeModeText"
        anchors.centerIn: parent
        text: hint.hints[hint.mode] !== undefined ? hint.hints[hint.mode] : ""
    }
}
