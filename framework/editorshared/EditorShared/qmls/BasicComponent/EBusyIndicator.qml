import QtQuick 2.15
import QtQuick.Controls 2.15

// A ring of busyCount dots turning once per durationPerCycle while running.
BusyIndicator {
    id: control

    property color busyColor: "#21be2b"
    property real busyRadius: 5
    property int busyCount: 6
    property int durationPerCycle: 1250

    implicitWidth: 64
    implicitHeight: 64

    contentItem: Item {
        implicitWidth: 64
        implicitHeight: 64
        opacity: control.running ? 1 : 0

        Behavior on opacity {
            OpacityAnimator { duration: 250 }
        }

        Item {
            id: ring
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height)
            height: width

            RotationAnimator {
                target: ring
                running: control.visible && control.running
                from: 0
                to: 360
                loops: Animation.Infinite
                duration: control.durationPerCycle
            }

            Repeater {
                model: control.busyCount

                Rectangle {
                    x: ring.width / 2 - width / 2
                    y: ring.height / 2 - height / 2
                    width: control.busyRadius * 2
                    height: width
                    radius: control.busyRadius
                    color: control.busyColor
                    transform: [
                        Translate { y: -ring.height / 2 + control.busyRadius },
                        Rotation {
                            angle: index / control.busyCount * 360
                            origin.x: control.busyRadius
                            origin.y: control.busyRadius
                        }
                    ]
                }
            }
        }
    }
}
