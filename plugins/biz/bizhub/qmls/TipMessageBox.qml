import QtQuick 2.7
import QuickCmdReceiver 1.0
import QtQuick.Controls 2.3
import QtQuick.Layouts 1.3
import NWControls 1.0

// An alternative confirmation layout; its OK and cancel answer through
// messageBox.callResultCallBack (yes and cancel).
Rectangle {
    id: tipMessageBox
    color: "#272937"
    width: 500
    height: 500 * 0.618

    property string title: "提示"
    property string text: ""
    property string okText: "确定"
    property string cancleText: "取消"
    property bool cancleVisible: true

    ColumnLayout {
        anchors.fill: parent
        spacing: 15

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: tipMessageBox.title
            font.pixelSize: NWGlobal.fontSize + 5
            font.family: NWGlobal.fontFamily
            color: NWGlobal.textColor
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: containsMouse ? Qt.SizeAllCursor : Qt.ArrowCursor
                property int lastX: 0
                property int lastY: 0
                onPressed: { lastX = mouseX; lastY = mouseY }
                onPositionChanged: if (pressed) messageBox.move(mouseX - lastX, mouseY - lastY)
            }
        }
        NWLinearGradient {
            Layout.fillWidth: true
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillHeight: true
            text: tipMessageBox.text
            font.family: NWGlobal.fontFamily
            font.pixelSize: NWGlobal.fontSize
            color: NWGlobal.textColor
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 10
            spacing: 20
            TextBtn {
                width: 62
                height: 32
                text: tipMessageBox.okText
                onClick: messageBox.callResultCallBack(1)
            }
            TextBtn {
                width: 62
                height: 32
                text: tipMessageBox.cancleText
                visible: tipMessageBox.cancleVisible && tipMessageBox.cancleText !== ""
                onClick: messageBox.callResultCallBack(0)
            }
        }
    }
}
