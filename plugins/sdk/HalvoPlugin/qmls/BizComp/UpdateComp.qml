import QtQuick 2.15
import QtQuick.Controls 2.15

// A newer version: skip it or download it.
Item {
    Column {
        x: 40
        width: parent.width - 80
        spacing: 14

        Text {
            text: "检测到新版本！"
            color: "#ffffff"
            font.pixelSize: 18
        }
        Text {
            objectName: "updateText"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.RichText
            color: "#d0d8e0"
            text: updater.latestVersion + "<br/> 更新内容: <br/>" + updater.changeLog
        }
        Row {
            spacing: 12
            Button {
                objectName: "skipButton"
                text: "跳过"
                onClicked: {
                    if (loginCtrl.homeShown) loginCtrl.closeUpdate()
                    else root.page = "valid"
                }
            }
            Button {
                objectName: "upgradeButton"
                text: "升级"
                onClicked: {
                    root.page = "download"
                    updater.download()
                }
            }
        }
    }
}
