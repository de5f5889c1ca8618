import QtQuick 2.15
import QtQuick.Controls 2.15

// A modal popup centred in its parent that closes only when told.
Popup {
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
}
