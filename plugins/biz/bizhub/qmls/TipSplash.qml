import QtQuick 2.7
import QtQuick.Controls 2.3

// Covers the main window while a project loads; its size is set by the manager.
Rectangle {
    color: "#0c0c0c"

    AnimatedImage {
        anchors.centerIn: parent
        width: 120
        height: 120
        source: "qrc:/bizhub/qmls/images/splash.gif"
        playing: true
    }
}
