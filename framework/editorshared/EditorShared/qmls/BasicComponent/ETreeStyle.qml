import QtQuick 2.15
import QtQuick.Controls.Styles 1.4
import "../Config"

// Flat rows without branch indicators and a thin scroll handle.
TreeViewStyle {
    property int treeStyleTopHeight: 46

    backgroundColor: EConfig.eBackGround
    alternateBackgroundColor: EConfig.eBackGround
    textColor: EConfig.textColor
    indentation: 0
    branchDelegate: Item {}
    rowDelegate: Rectangle {
        height: treeStyleTopHeight
        color: backgroundColor
    }
    handle: Item {
        implicitWidth: 10
        implicitHeight: 10

        Rectangle {
            anchors.fill: parent
            radius: 5
            opacity: 0.2
            color: EConfig.eHandle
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
