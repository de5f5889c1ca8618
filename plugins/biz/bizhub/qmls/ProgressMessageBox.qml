import QtQuick 2.10
import QtQuick.Controls 1.4

// Busy while a long command runs.
Rectangle {
    color: "lightgray"
    width: 300
    height: width * 0.618

    BusyIndicator {
        anchors.centerIn: parent
        width: 64
        height: 64
        running: true
    }
}
