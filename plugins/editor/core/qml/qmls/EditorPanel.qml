import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz
import "qrc:/EditorShared/qmls/Config"

// A tool panel over the 3D view: a title bar that moves it and closes it, and
// its content in a column. Clicks on it stay in QML while it is shown; it is
// not modal, so the home page is not told of it as a dialog.
Rectangle {
    id: panel

    property alias title: titleBar.title
    default property alias content: column.data

    signal closed()

    width: 300
    height: titleBar.height + column.implicitHeight + 20
    visible: false
    color: EConfig.eDialogBackground
    border.color: EConfig.eDialogBorder
    border.width: 1

    function close() {
        if (!visible) return
        visible = false
        closed()
    }

    Biz.EDialogTitle {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        onMove: {
            panel.x += xOffset
            panel.y += yOffset
        }
        onClick: panel.close()
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.margins: 10
        spacing: 6
    }
}
