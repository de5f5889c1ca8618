import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Config"

// A modal popup centred in its parent that closes only when told, on the
// dialogs' dark background, on which the library's text reads.
Popup {
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    background: Rectangle { color: EConfig.eDialogBackground }
}
