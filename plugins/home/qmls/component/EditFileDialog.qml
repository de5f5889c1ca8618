import QtQuick 2.15
import QtQuick.Dialogs 1.3
import Tools 1.0

// The page's one file dialog: callers reset it, set the title and filters
// and open it with their callbacks.
Item {
    id: wrapper

    property alias title: dialog.title
    property alias nameFilters: dialog.nameFilters
    property alias selectFolder: dialog.selectFolder
    property alias selectMultiple: dialog.selectMultiple
    property var acceptCallback: null
    property var rejectCallback: null

    function reset() {
        dialog.title = "Please select file"
        dialog.nameFilters = ["All(*)"]
        dialog.selectFolder = false
        dialog.selectMultiple = false
    }

    function open(accept, reject) {
        acceptCallback = accept
        rejectCallback = reject
        dialog.open()
    }

    FileDialog {
        id: dialog
        modality: Qt.ApplicationModal
        folder: "./"
        onAccepted: {
            if (!wrapper.acceptCallback) return
            if (selectFolder) wrapper.acceptCallback(Tools.toLocalFile(dialog.fileUrl))
            else if (selectMultiple) wrapper.acceptCallback(Tools.toLocalFileList(dialog.fileUrls))
            else wrapper.acceptCallback(Tools.toLocalFile(dialog.fileUrl))
        }
        onRejected: if (wrapper.rejectCallback) wrapper.rejectCallback()
    }
}
