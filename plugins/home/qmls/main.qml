import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "./component"

// The home page: the title bar over the content area with the project tree
// and cards, where the editor tabs' windows show; the tip dialog of the message-box manager and the page's one
// file dialog.
Rectangle {
    id: root

    // The home-page controller and the server conversion publish these names;
    // until they are registered the page goes without them.
    readonly property var pageControl: typeof editorControl === "undefined" ? null : editorControl
    readonly property var serverConversion: typeof serviceConvertMgr === "undefined" ? null : serviceConvertMgr

    width: 1360
    height: 860
    color: EConfig.eGlobalBackGround

    ETitleBar {
        id: titleBar
        objectName: "titleRect"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 34
        pageControl: root.pageControl
        serverConversion: root.serverConversion
    }

    Rectangle {
        id: contentRect
        objectName: "contentRect"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        color: EConfig.eGlobalBackGround

        HomePage {
            objectName: "homePage"
            anchors.fill: parent
        }
    }

    TipDialog {
        id: tipDialog
        objectName: "tipDialog"
    }

    Connections {
        target: messageBoxMgr
        function onSigShowTip(title, text) { tipDialog.show(title, text, "") }
        function onSigCheckBox(title, text) { tipDialog.show(title, text, "取消") }
    }

    Connections {
        target: rootView
        function onCloseRequested() { titleBar.requestClose() }
    }

    EditFileDialog {
        id: globalFileDialog
    }
}
