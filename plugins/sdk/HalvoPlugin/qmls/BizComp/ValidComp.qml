import QtQuick 2.15
import QtQuick.Controls 2.15

// The way to the home page: a short progress, then the hand-over once the
// enterprise login has given its session; the update check follows the session.
Item {
    property int ticks: 0

    Connections {
        target: loginCtrl
        function onSessionReadyChanged() {
            if (loginCtrl.sessionReady)
                loginCtrl.checkForUpdate()
        }
    }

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
            ticks = Math.min(ticks + 1, 10)
            if (ticks >= 10 && loginCtrl.sessionReady) {
                stop()
                loginCtrl.onShowHome()
            }
        }
    }
}
