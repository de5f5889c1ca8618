import QtQuick 2.15
import "qrc:/EditorShared/qmls"

// The attached model whose real floors the third column lists.
EComboBox {
    id: box

    property var ctrl: null

    objectName: "floorModelBox"
    model: ctrl ? ctrl.allMatchedProj : []
    textRole: "projName"
    onActivated: ctrl.setSelectedProjIndex(index)
}
