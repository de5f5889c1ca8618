import QtQuick 2.15
import QtQuick.Controls 2.15

// The login window: the form, the company list, then the progress page that
// leads to the home page; the update pages when a newer version is offered.
Rectangle {
    id: root
    width: 420
    height: 520
    color: "#1e2733"

    property var userInfos: []
    // Why the remembered users could not be read; empty when they could.
    property string cacheError: ""
    property string page: "login"
    property string loginUrl: ""

    readonly property var pages: ({
        "login": "BizComp/LoginComp.qml",
        "company": "BizComp/CompanyComp.qml",
        "valid": "BizComp/ValidComp.qml",
        "update": "BizComp/UpdateComp.qml",
        "download": "BizComp/DownloadComp.qml",
        "cover": "BizComp/CoverComp.qml"
    })

    MouseArea {
        anchors.fill: parent
        property point pressed
        onPressed: pressed = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            view.x += mouse.x - pressed.x
            view.y += mouse.y - pressed.y
        }
    }

    Text {
        x: 24
        y: 20
        text: "Kelvarn Editor"
        color: "#ffffff"
        font.pixelSize: 20
    }

    Button {
        objectName: "closeButton"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        width: 32
        height: 32
        text: "×"
        onClicked: {
            view.close()
            Qt.quit()
        }
    }

    Loader {
        id: pageLoader
        objectName: "pageLoader"
        anchors.fill: parent
        anchors.topMargin: 64
        source: root.pages[root.page]
    }

    Connections {
        target: updater
        function onNeedUpdate(need) {
            // Once the home shows, a check finding nothing newer leaves the closed window as it is.
            if (need) root.page = "update"
            else if (!loginCtrl.homeShown) root.page = "valid"
        }
    }
}
