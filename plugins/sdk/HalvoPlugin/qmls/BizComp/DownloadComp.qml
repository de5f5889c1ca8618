import QtQuick 2.15
import QtQuick.Controls 2.15

// The package download: progress in MB, messages, then the install.
Item {
    id: downloadPage
    property bool finished: false
    property real received: 0
    property real total: 0

    function megabytes(bytes) {
        return (bytes / 1048576).toFixed(2)
    }

    Connections {
        target: updater
        function onDownloadStarted(filePath, bytesTotal) {
            downloadPage.total = bytesTotal
        }
        function onDownloadProgress(filePath, bytesReceived, bytesTotal) {
            downloadPage.received = bytesReceived
            downloadPage.total = bytesTotal
        }
        function onDownloadFinished(filePath) {
            downloadPage.finished = true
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
            text: downloadPage.finished ? "下载完成" : "正在下载"
            color: "#ffffff"
        }
        Text {
            objectName: "downloadProgressText"
            color: "#d0d8e0"
            text: downloadPage.megabytes(downloadPage.received) + " MB / " + downloadPage.megabytes(downloadPage.total) + " MB"
        }
        ProgressBar {
            width: parent.width
            value: downloadPage.total > 0 ? downloadPage.received / downloadPage.total : 0
        }
        TextArea {
            id: messages
            objectName: "downloadMessages"
            width: parent.width
            height: 160
            readOnly: true
            wrapMode: TextEdit.Wrap
        }
        Button {
            objectName: "installButton"
            text: "安装"
            enabled: downloadPage.finished
            onClicked: {
                root.page = "cover"
                updater.upgrade()
            }
        }
    }
}
