import QtQuick 2.15
import QtQuick.Controls 2.15

// The way to the home page: a short progress, then the hand-over.
Item {
    property int ticks: 0

    ProgressBar {
        objectName: "validProgress"
        x: 40
        y: 120
        width: parent.width - 80
        value: ticks / 10
    }

    Timer {
        interval: 80
        repeat: true
        running: true
        onTriggered: {
            ticks += 1
            if (ticks >= 10) {
                stop()
                loginCtrl.onShowHome()
            }
        }
    }
}
