import QtQuick 2.15
import QtQuick.Controls 2.15

// The login form: user (from the cached users), password, server address and
// the keep-password box.
Item {
    id: form

    function entryOf(name) {
        for (var i = 0; i < root.userInfos.length; ++i)
            if (root.userInfos[i].user === name)
                return root.userInfos[i]
        return null
    }

    function serverList(entry) {
        var list = entry && entry.cimUrlList ? entry.cimUrlList.slice() : []
        if (defaultUrl !== "" && list.indexOf(defaultUrl) < 0)
            list.push(defaultUrl)
        return list
    }

    function chooseUser(name) {
        var entry = entryOf(name)
        if (!entry)
            return
        passwordField.text = entry.passwd ? entry.passwd : ""
        keepBox.checked = passwordField.text !== ""
        serverBox.model = serverList(entry)
        serverBox.currentIndex = serverBox.model.length > 0 ? 0 : -1
    }

    function submit() {
        var user = userBox.editText.trim()
        var password = passwordField.text
        var url = serverBox.editText.trim()
        if (user === "" || password === "") {
            errorText.text = "用户名或密码输入为空！"
            return
        }
        if (url === "") {
            errorText.text = "Editor 服务器地址为空！"
            return
        }
        if (!url.startsWith("http://") && !url.startsWith("https://")) {
            errorText.text = "Editor 地址错误！"
            return
        }
        errorText.text = ""
        loginButton.enabled = false
        form.pending = {"user": user, "password": password, "url": url, "keep": keepBox.checked}
        loginCtrl.startLogin(user, password, url)
    }

    // The credentials of the login the service is asked for.
    property var pending: null

    Connections {
        target: loginCtrl
        function onLoginFinished(error) {
            loginButton.enabled = true
            var asked = form.pending
            form.pending = null
            if (!asked)
                return
            if (error !== "") {
                errorText.text = error
                return
            }
            loginCtrl.onResetCache(asked.user, asked.password, asked.url, "", asked.keep)
            root.loginUrl = asked.url
            root.page = "company"
        }
    }

    Column {
        x: 40
        width: parent.width - 80
        spacing: 14

        ComboBox {
            id: userBox
            objectName: "userName"
            width: parent.width
            editable: true
            model: root.userInfos.map(function (info) { return info.user })
            onActivated: form.chooseUser(textAt(index))
            onAccepted: passwordField.forceActiveFocus()
            // What belongs in the field, while it is empty (the box's own field draws no placeholder).
            Text {
                x: userBox.contentItem.x + userBox.contentItem.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                z: 1
                visible: userBox.editText === ""
                text: "用户名"
                font: passwordField.font
                color: "#8a8f98"
            }
        }
        TextField {
            id: passwordField
            objectName: "password"
            width: parent.width
            echoMode: TextInput.Password
            placeholderText: "密码"
            onAccepted: form.submit()
        }
        ComboBox {
            id: serverBox
            objectName: "serverAddress"
            width: parent.width
            editable: true
            model: form.serverList(null)
        }
        CheckBox {
            id: keepBox
            objectName: "keepPassword"
            text: "记住密码"
            // Light on the window's dark face.
            contentItem: Text {
                text: keepBox.text
                font: keepBox.font
                color: "#e6ebf2"
                verticalAlignment: Text.AlignVCenter
                leftPadding: keepBox.indicator.width + keepBox.spacing
            }
        }
        Button {
            id: loginButton
            objectName: "loginButton"
            width: parent.width
            text: "登录"
            onClicked: form.submit()
        }
        Text {
            id: errorText
            objectName: "errorText"
            text: root.cacheError
            width: parent.width
            wrapMode: Text.Wrap
            color: "#ff6b6b"
        }
    }

    // The most recent user of the cache fills the form.
    function offerLastUser() {
        if (root.userInfos.length === 0)
            return
        userBox.currentIndex = 0
        chooseUser(root.userInfos[0].user)
    }

    Connections {
        target: root
        function onUserInfosChanged() {
            form.offerLastUser()
        }
    }

    Component.onCompleted: offerLastUser()
}
