import QtQuick 2.15
import QtQuick.Controls 2.15

// The companies of the user; the only one is chosen at once.
Item {
    id: companies

    function choose(index) {
        var company = loginCtrl.appList[index]
        // The progress page first: a newer version found once the session came replaces it by the update page.
        root.page = "valid"
        loginCtrl.startEnterpriseLogin(root.loginUrl, String(company.enterpriseId), company.enterpriseName)
    }

    ListView {
        objectName: "companyList"
        x: 40
        width: parent.width - 80
        height: parent.height - 40
        spacing: 8
        model: loginCtrl.appList
        delegate: Button {
            objectName: "company_" + index
            width: ListView.view.width
            text: modelData.enterpriseName
            onClicked: companies.choose(index)
        }
    }

    Component.onCompleted: {
        if (loginCtrl.appList.length === 1)
            Qt.callLater(companies.choose, 0)
    }
}
