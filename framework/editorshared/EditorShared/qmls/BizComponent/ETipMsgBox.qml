import QtQuick 2.15
import "../BasicComponent"
import "../Config"

// A question with the answers yes, no and cancel; each closes the box before
// it reports, and the title's close button answers cancel.
EDialog {
    id: box

    property alias title: titleBar.title
    property alias text: content.text
    property string yesText: "是"
    property string noText: "否"
    property string cancleText: "取消"

    signal yesClick()
    signal noClick()
    signal cancleClick()

    function answer(which) {
        close()
        if (which === "yes") yesClick()
        else if (which === "no") noClick()
        else cancleClick()
    }

    width: 360
    height: 240
    padding: 0

    EDialogTitle {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        onClick: box.answer("cancle")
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

        Repeater {
            model: [
                { name: "yesButton", text: box.yesText, answer: "yes" },
                { name: "noButton", text: box.noText, answer: "no" },
                { name: "cancleButton", text: box.cancleText, answer: "cancle" }
            ]

            EDialogTextBtn {
                objectName: modelData.name
                width: 62
                height: 32
                text: modelData.text
                onClick: box.answer(modelData.answer)
            }
        }
    }
}
