import QtQuick 2.15
import QtQuick.Controls 2.15

// The install: unpacking, then the restart.
Item {
    Connections {
        target: updater
        function onUpgradeStart() {
            bar.value = 0
        }
        function onUpgradeProcess(percent) {
            bar.value = percent
        }
        function onUpgradeEnd() {
            bar.value = 1
        }
        function onReadyUpdateInfo(info) {
            messages.append(info)
        }
        function onReadyUpdateError(error) {
            messages.append(error)
        }
    }

    Column {
        x: 40
        width: parent.width - 80
        spacing: 12

        Text {
            text: "安装中"
            color: "#ffffff"
        }
        ProgressBar {
            id: bar
            objectName: "coverProgress"
            width: parent.width
        }
        TextArea {
            id: messages
            objectName: "coverMessages"
            width: parent.width
            height: 160
            readOnly: true
            wrapMode: TextEdit.Wrap
        }
    }
}
