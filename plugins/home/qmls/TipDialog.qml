import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/EditorShared/qmls"

// The home page's message dialog: a tip with its confirm button, or a
// question with a cancel button too. Its buttons answer the message-box
// manager; a question closed through the title bar answers no.
EMessageBox {
    id: dialog

    property bool answered: false
    property bool replacing: false
    property int question: 0

    function show(title, text, noText) {
        replacing = true
        close()
        replacing = false
        question += 1
        dialog.title = title
        dialog.text = text
        dialog.noText = noText
        answered = false
        open()
    }

    parent: Overlay.overlay
    noText: ""

    onYesClick: {
        answered = true
        messageBoxMgr.callResultCallBack(true)
    }
    onNoClick: {
        answered = true
        messageBoxMgr.callResultCallBack(false)
    }
    // The buttons close the dialog before they report: whether a button
    // answered is known once the closing is handled.
    onAboutToHide: {
        if (replacing || noText === "") return
        const closing = question
        Qt.callLater(function() { if (closing === question && !answered) messageBoxMgr.callResultCallBack(false) })
    }
}
