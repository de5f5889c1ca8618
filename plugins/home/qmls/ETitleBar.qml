import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/EditorShared/qmls"

// The home window's title bar: the home tab with the login name, one button
// per editor tab, the tab's menu, help, logout or web console, version (clicked, it looks for
// a newer one), minimise, maximise or restore, and close. Dragging it moves the window; before closing or
// logging out with work open it asks whether to save the open projects.
Rectangle {
    id: bar

    property var pageControl: null
    property var serverConversion: null
    property bool isMaxed: rootView.isMaxed
    property int uploadCount: 0
    property bool isConverting: false
    readonly property bool isBimKit: pageControl ? pageControl.isBimKit : true
    readonly property bool homeInFront: tab.currentTab === "main"
    readonly property int tabWidth: tab.tabList.length > 4 ? Math.floor(tabsArea.width / tab.tabList.length) : 270

    function workOpen() { return tab.tabList.length > 0 || uploadCount > 0 || isConverting }

    // Shows the question once the tab windows are hidden; yes and no go to reply.
    function ask(title, text, reply) {
        tabMgr.openTab("main")
        askTimer.question = { title: title, text: text, reply: reply }
        askTimer.start()
    }

    function requestClose() {
        const serverUploading = serverConversion ? serverConversion.hasUploadingProj() : false
        if (!workOpen() && !serverUploading) return rootView.close(false)
        if (isConverting)
            ask("是否保存", "工程正在转换中，退出将会转换失败。<br/>是否保存所有打开工程", rootView.close)
        else if (uploadCount > 0)
            ask("是否保存", "工程正在上传中，退出将会上传失败。<br/>是否保存所有打开工程", rootView.close)
        else if (serverUploading)
            ask("是取消删除", "服务端转换有工程在上传中，退出将会失去上<br/>传中的vxm工程。是否退出", rootView.close)
        else
            ask("是否保存", "是否保存所有打开工程", rootView.close)
    }

    function requestLogout() {
        if (!workOpen()) return rootView.logout(false)
        if (isConverting)
            ask("是否保存", "工程正在转换中，注销将会转换失败。<br/>是否保存所有打开工程", rootView.logout)
        else if (uploadCount > 0)
            ask("是否保存", "工程正在上传中，退出将会上传失败。<br/>是否保存所有打开工程", rootView.logout)
        else
            ask("是否保存", "是否保存所有打开工程", rootView.logout)
    }

    color: "#1e1e1e"

    MouseArea {
        id: dragArea
        objectName: "titleDragArea"

        property point last: Qt.point(0, 0)
        property bool reRecord: false
        property bool doubleClickMask: false

        anchors.fill: parent
        onPressed: last = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (reRecord) {
                last = Qt.point(mouse.x, mouse.y)
                reRecord = false
                return
            }
            const xOffset = mouse.x - last.x
            const yOffset = mouse.y - last.y
            if ((xOffset === 0 && yOffset === 0) || doubleClickMask) return
            if (bar.isMaxed) {
                rootView.changeSize()
                reRecord = true
            } else {
                rootView.move(xOffset, yOffset)
            }
        }
        onDoubleClicked: {
            if (bar.isMaxed) return rootView.showNormal()
            doubleClickMask = true
            rootView.showMaximized()
            maskTimer.start()
        }
    }

    Timer {
        id: maskTimer
        interval: 100
        onTriggered: dragArea.doubleClickMask = false
    }

    Row {
        id: tabsRow
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        ETextBtn {
            objectName: "homeTabButton"
            width: 270
            height: parent.height
            color: bar.homeInFront ? EConfig.eTitleBtnActived : "transparent"
            text: bar.pageControl ? bar.pageControl.loginName : ""
            // The tab's menu, open, closes as the home comes to the front.
            onClick: {
                if (!bar.homeInFront) tabMgr.hideMenu()
                tabMgr.openTab("main")
            }
        }

        Item {
            id: tabsArea
            width: bar.width - 270 - rightButtons.width - menuButton.width - helpButton.width
            height: parent.height

            Row {
                anchors.fill: parent

                Repeater {
                    model: tab.tabList

                    ETextBtn {
                        objectName: "tabButton_" + modelData
                        width: bar.tabWidth
                        height: tabsArea.height
                        color: tab.currentTab === modelData ? EConfig.eTitleBtnActived : "transparent"
                        text: tab.idConvertToName(modelData)
                        onClick: tabMgr.openTab(modelData)

                        EImageBtn {
                            objectName: "tabCloseButton_" + modelData
                            anchors.right: parent.right
                            anchors.rightMargin: 6
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            imageSource: containsMouse ? "qrc:/images/tab_bt_ic_del_hover.png" : "qrc:/images/tab_bt_ic_del.png"
                            onClick: {
                                tabMgr.openTab(modelData)
                                tabMgr.closeTab(modelData)
                            }
                        }
                    }
                }
            }
        }

        ETextBtn {
            id: menuButton
            objectName: "menuButton"
            width: visible ? implicitWidth : 0
            height: parent.height
            visible: !bar.homeInFront
            text: "菜单"
            onClick: tabMgr.showMenu()
        }

        EImageBtn {
            id: helpButton
            objectName: "helpButton"
            anchors.verticalCenter: parent.verticalCenter
            width: visible ? 16 : 0
            height: 16
            visible: !bar.homeInFront
            imageSource: "qrc:/images/help.png"
            onClick: tabMgr.showHelp()
        }
    }

    Row {
        id: rightButtons
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        ETextBtn {
            objectName: "logoutButton"
            height: parent.height
            visible: bar.isBimKit
            text: "注销"
            onClick: bar.requestLogout()
        }

        ETextBtn {
            objectName: "consoleButton"
            height: parent.height
            visible: !bar.isBimKit
            text: "控制台"
            onClick: if (bar.pageControl) bar.pageControl.openWebConsole()
        }

        ETextBtn {
            objectName: "versionButton"
            height: parent.height
            text: bar.pageControl ? bar.pageControl.getVersion() : ""
            onClick: if (bar.pageControl) bar.pageControl.checkVersion()
        }

        EImageBtn {
            objectName: "minimizeButton"
            width: 46
            height: parent.height
            imageSource: pressed ? "qrc:/images/head_ic_minimum_selected.png"
                                 : containsMouse ? "qrc:/images/head_ic_minimum_hover.png" : "qrc:/images/head_ic_minimum.png"
            onClick: rootView.showMinimized()
        }

        EImageBtn {
            objectName: "maximizeButton"
            width: 46
            height: parent.height
            imageSource: bar.isMaxed
                         ? (containsMouse ? "qrc:/images/head_ic_maximum_hover_02.png" : "qrc:/images/head_ic_maximum_02.png")
                         : (containsMouse ? "qrc:/images/head_ic_maximum_hover.png" : "qrc:/images/head_ic_maximum.png")
            onClick: bar.isMaxed ? rootView.showNormal() : rootView.showMaximized()
        }

        EImageBtn {
            objectName: "closeButton"
            width: 46
            height: parent.height
            imageSource: pressed ? "qrc:/images/head_ic_close_selected.png"
                                 : containsMouse ? "qrc:/images/head_ic_close_hover.png" : "qrc:/images/head_ic_close.png"
            onClick: bar.requestClose()
        }
    }

    // While a tab shows a dialog the bar takes no mouse input.
    MouseArea {
        id: dialogMask
        anchors.fill: parent
        enabled: false
        visible: enabled
    }

    Timer {
        id: askTimer
        property var question: null
        interval: 500
        onTriggered: {
            tipBox.reply = question.reply
            tipBox.title = question.title
            tipBox.text = question.text
            tipBox.open()
        }
    }

    ETipMsgBox {
        id: tipBox
        objectName: "titleTipBox"
        property var reply: null
        parent: Overlay.overlay
        onYesClick: reply(true)
        onNoClick: reply(false)
    }

    Connections {
        target: tabMgr
        function onDialogShow(isShown) { dialogMask.enabled = isShown }
        function onUploadCountChanged(count) { bar.uploadCount = count }
        function onIsConvertingChanged(converting) { bar.isConverting = converting }
    }
}
