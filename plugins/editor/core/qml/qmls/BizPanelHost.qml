import QtQuick 2.15

// A panel of the business frame's resources over the 3D view with its data
// source, made each time it opens, so that it reads the source's values anew.
EditorPanel {
    id: host

    property url source
    property var dataSource: null

    width: panel.item ? panel.item.width + 20 : 300

    Loader {
        id: panel
        objectName: host.objectName + "Content"
        active: host.visible && host.dataSource !== null
        source: host.source
        onLoaded: item.dataSource = Qt.binding(function() { return host.dataSource })
    }
}
