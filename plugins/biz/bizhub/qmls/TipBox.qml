import QtQuick 2.7
import QuickCmdReceiver 1.0
import QtQuick.Controls 2.3
import NWControls 1.0

// A tip or a question: a title, a message and up to three buttons that
// answer through messageBox.callResultCallBack. The box grows with its
// message, which wraps beyond a line of 600 pixels. A tip, which waits for
// no answer, also closes from the cross of its title bar.
Rectangle {
    id: tipBox
    width: Math.max(360, Math.min(messageText.implicitWidth + 48, 648))
    height: Math.max(178, 30 + 24 + messageText.height + 24 + 32 + 20)

    property color eDialogBackground: "#323232"
    property color eDialogBorder: "#1473e6"
    property color eDialogTitle: "#ffffff"
    property color eDialogTitleText: "#010000"
    property alias title: titleText.text
    property alias text: messageText.text
    property alias yesText: yesButton.text
    property alias noText: noButton.text
    property alias cancleText: cancelButton.text
    // A tip: nobody waits for its answer.
    property bool closable: false
    readonly property int enumCancle: 0
    readonly property int enumYes: 1
    readonly property int enumNo: 2

    color: eDialogBackground
    border.width: 1
    border.color: eDialogBorder

    Rectangle {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 1
        height: 30
        color: tipBox.eDialogTitle
        Text {
            id: titleText
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            font.pixelSize: 16
            color: tipBox.eDialogTitleText
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.SizeAllCursor
            property int lastX: 0
            property int lastY: 0
            onPressed: { lastX = mouseX; lastY = mouseY }
            onPositionChanged: if (pressed) messageBox.move(mouseX - lastX, mouseY - lastY)
        }
        Rectangle {
            objectName: "close"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            visible: tipBox.closable
            color: closeArea.containsMouse ? "#e81123" : "transparent"
            Text {
                anchors.centerIn: parent
                text: "\u00d7"
                font.pixelSize: 20
                color: closeArea.containsMouse ? "#ffffff" : tipBox.eDialogTitleText
            }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: messageBox.closeBox()
            }
        }
    }

    NWLinearGradient {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
    }

    Text {
        id: messageText
        anchors.top: titleBar.bottom
        anchors.topMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: tipBox.width - 48
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: NWGlobal.fontSize + 2
        font.family: NWGlobal.fontFamily
        color: NWGlobal.textColor
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        spacing: 10
        TextBtn {
            id: yesButton
            objectName: "yes"
            width: 62
            height: 32
            onClick: messageBox.callResultCallBack(tipBox.enumYes)
        }
        TextBtn {
            id: noButton
            objectName: "no"
            width: 62
            height: 32
            visible: text !== ""
            onClick: messageBox.callResultCallBack(tipBox.enumNo)
        }
        TextBtn {
            id: cancelButton
            objectName: "cancel"
            width: 62
            height: 32
            visible: text !== ""
            onClick: messageBox.callResultCallBack(tipBox.enumCancle)
        }
    }
}
