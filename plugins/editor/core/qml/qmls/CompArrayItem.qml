import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// The hint shown over the view while the array's first copy is being placed.
Rectangle {
    property var compArrayMgr: null

    objectName: "compArrayItem"
    width: hint.implicitWidth + 24
    height: 32
    radius: 4
    visible: compArrayMgr !== null && compArrayMgr.isCompArray
    color: EConfig.eDialogBackground

    EText {
        id: hint
        anchors.centerIn: parent
        text: "拖动第一个副本到目标位置，Esc 取消"
    }
}
