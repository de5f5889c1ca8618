import QtQuick 2.15
import Tools 1.0
import "qrc:/EditorShared/qmls"

// A read-only field with the chosen json file's name and a chooser button
// that opens the page's file dialog.
Item {
    id: root

    property string initFileName: ""
    property string fileSelectName: ""
    property bool enableSelect: true
    property int fontSize: 12

    onInitFileNameChanged: fileSelectName = initFileName
    implicitWidth: 240
    implicitHeight: 28

    ETextField {
        anchors.left: parent.left
        anchors.right: chooser.left
        anchors.rightMargin: 4
        height: parent.height
        readOnly: true
        font.pixelSize: root.fontSize
        text: Tools.fileName(root.fileSelectName)
    }

    EImageBtn {
        id: chooser
        objectName: "fileChooser"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        enabled: root.enableSelect
        imageSource: containsMouse || pressed ? "qrc:/images/pop_box_ic_file_hover.png" : "qrc:/images/pop_box_ic_file.png"
        onClick: {
            globalFileDialog.reset()
            globalFileDialog.title = "请选择文件"
            globalFileDialog.nameFilters = ["json文件 (*.json)"]
            globalFileDialog.open(function(file) { root.fileSelectName = file }, function() {})
        }
    }
}
