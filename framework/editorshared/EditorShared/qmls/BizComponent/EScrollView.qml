import QtQuick 2.15
import QtQuick.Controls 1.4 as Controls1
import QtQuick.Controls.Styles 1.4
import "../Config"

// A scroll view with a thin white handle; its background colour comes from the
// host's globalEditColor by default, from the library's configuration in a
// host without one.
Controls1.ScrollView {
    id: view

    property color backgroundColor: typeof globalEditColor !== "undefined" ? globalEditColor.eGlobalBackGround
                                                                           : EConfig.eGlobalBackGround

    style: ScrollViewStyle {
        transientScrollBars: false
        frame: Rectangle { color: view.backgroundColor }
        handle: Item {
            implicitWidth: 10
            implicitHeight: 10

            Rectangle {
                anchors.fill: parent
                color: "white"
                opacity: 0.2
            }
        }
        scrollBarBackground: Item {
            implicitWidth: 10
            implicitHeight: 10
        }
        incrementControl: Item {}
        decrementControl: Item {}
        corner: Item {}
    }
}
