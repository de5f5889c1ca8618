import QtQuick 2.7

// A side panel on a background image; the host hands it its data source.
Item {
    property alias image: background.source
    property var dataSource: null

    Image {
        id: background
        anchors.fill: parent
    }
}
