import QtQuick 2.15
import "../BasicComponent"
import "../Config"

// A message with a confirm button and, unless noText is empty, a cancel
// button; each closes the box before it reports.
EDialog {
    id: box

    property alias title: titleBar.title
    property alias text: content.text
    property string yesText: "确定"
    property string noText: "取消"

    signal yesClick()
    signal noClick()

    width: 360
    height: 240
    padding: 0

    EDialogTitle {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        onClick: box.close()
        onMove: {
            box.anchors.centerIn = undefined
            box.x += xOffset
            box.y += yOffset
        }
    }

    EText {
        id: content
        anchors.top: titleBar.bottom
        anchors.bottom: buttons.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 15
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        elide: Text.ElideNone
    }

    Row {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 10

        EDialogTextBtn {
            objectName: "yesButton"
            width: 62
            height: 32
            text: box.yesText
            onClick: {
                box.close()
                box.yesClick()
            }
        }

        EDialogTextBtn {
            objectName: "noButton"
            width: 62
            height: 32
            visible: box.noText !== ""
            text: box.noText
            onClick: {
                box.close()
                box.noClick()
            }
        }
    }
}
