import QtQuick 2.15

// The new-project dialog: a name and the project's type, a scene project or
// a BIM project; for a scene project the administrative region, province,
// city and county of the service's first country, each list below the one
// chosen before it; the IoT asset number, the 3D globe configuration and the
// attribute template file. Confirmed, the record of the project information
// object holds the new project and sendClicked asks for it to be created.
Rectangle {
    id: dialog

    property var projectInfo: null
    property var regions: null
    // The department the project belongs to: {id, name}, or null.
    property var department: null
    // "CIM" for a scene project, "BIM" for a BIM project.
    property string projType: "CIM"
    readonly property bool sceneProject: projType === "CIM"
    property var province: null
    property var city: null
    property var county: null
    // The most specific region chosen gives the project's position.
    readonly property var place: county ? county : (city ? city : province)

    signal sendClicked()

    function openAs(type) {
        projType = type
        nameInput.text = ""
        iotInput.text = ""
        earthInput.text = ""
        templateInput.text = ""
        province = null
        visible = true
        nameInput.forceActiveFocus()
    }
    function open() { openAs("CIM") }
    function openBimProj() { openAs("BIM") }

    onProvinceChanged: city = null
    onCityChanged: county = null
    visible: false
    width: 560
    height: 300
    color: "#2d3345"
    border.color: "#3d7bf7"

    Text {
        x: 16
        y: 14
        color: "white"
        text: "新建工程"
    }
    Row {
        x: dialog.width - 16 - width
        y: 10
        spacing: 8
        Repeater {
            model: [{"label": "场景工程", "type": "CIM"}, {"label": "BIM工程", "type": "BIM"}]
            delegate: Rectangle {
                objectName: "newProjectType_" + modelData.type
                width: 80
                height: 24
                color: dialog.projType === modelData.type ? "#3d7bf7" : "#1f2330"
                Text {
                    anchors.centerIn: parent
                    text: modelData.label
                    color: "white"
                    font.pixelSize: 12
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: dialog.projType = modelData.type
                }
            }
        }
    }
    Rectangle {
        x: 16
        y: 44
        width: parent.width - 32
        height: 28
        color: "#1f2330"
        TextInput {
            id: nameInput
            objectName: "newProjectName"
            anchors.fill: parent
            anchors.margins: 6
            color: "white"
        }
    }
    RegionList {
        objectName: "newProjectRegions"
        x: 16
        visible: dialog.sceneProject
        model: dialog.regions ? dialog.regions.cityArray : []
        chosen: dialog.province
        onPicked: dialog.province = region
    }
    RegionList {
        objectName: "newProjectCities"
        x: 196
        visible: dialog.sceneProject
        model: dialog.regions && dialog.province ? dialog.regions.getChildRegionList(dialog.province.id) : []
        chosen: dialog.city
        onPicked: dialog.city = region
    }
    RegionList {
        objectName: "newProjectCounties"
        x: 376
        visible: dialog.sceneProject
        model: dialog.regions && dialog.city ? dialog.regions.getChildRegionList(dialog.city.id) : []
        chosen: dialog.county
        onPicked: dialog.county = region
    }
    Rectangle {
        x: 16
        y: dialog.height - 40
        width: 112
        height: 28
        color: "#1f2330"
        TextInput {
            id: iotInput
            objectName: "newProjectIot"
            anchors.fill: parent
            anchors.margins: 6
            color: "white"
            font.pixelSize: 12
            clip: true
            Text {
                visible: iotInput.text.length === 0
                text: "IoT资产编号"
                color: "#8a90a0"
                font.pixelSize: 12
            }
        }
    }
    Rectangle {
        x: 134
        y: dialog.height - 40
        width: 112
        height: 28
        color: "#1f2330"
        TextInput {
            id: earthInput
            objectName: "newProjectEarth"
            anchors.fill: parent
            anchors.margins: 6
            color: "white"
            font.pixelSize: 12
            clip: true
            Text {
                visible: earthInput.text.length === 0
                text: "三维地球配置"
                color: "#8a90a0"
                font.pixelSize: 12
            }
        }
    }
    Rectangle {
        x: 252
        y: dialog.height - 40
        width: 112
        height: 28
        color: "#1f2330"
        TextInput {
            id: templateInput
            objectName: "newProjectTemplate"
            anchors.fill: parent
            anchors.margins: 6
            color: "white"
            font.pixelSize: 12
            clip: true
            Text {
                visible: templateInput.text.length === 0
                text: "属性模板文件"
                color: "#8a90a0"
                font.pixelSize: 12
            }
        }
    }
    Rectangle {
        objectName: "newProjectCancel"
        x: parent.width - 184
        y: parent.height - 40
        width: 80
        height: 28
        color: "#555b6b"
        Text {
            anchors.centerIn: parent
            text: "取消"
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: dialog.visible = false
        }
    }
    Rectangle {
        objectName: "newProjectConfirm"
        x: parent.width - 96
        y: parent.height - 40
        width: 80
        height: 28
        color: nameInput.text.length > 0 ? "#3d7bf7" : "#555b6b"
        Text {
            anchors.centerIn: parent
            text: "确定"
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            enabled: nameInput.text.length > 0 && dialog.projectInfo !== null
            onClicked: {
                const info = dialog.projectInfo
                const p = dialog.province
                const c = dialog.city
                const r = dialog.county
                const at = dialog.place
                info.clear()
                // Only a scene project belongs to an administrative region.
                if (dialog.sceneProject && p)
                    info.setBelongRegion(p.id, p.name, c ? c.id : "", c ? c.name : "", r ? r.id : "",
                                         r ? r.name : "", String(at.longitude), String(at.latitude))
                const d = dialog.department
                info.setProjInfo(nameInput.text, dialog.projType, templateInput.text, d ? d.id : "", d ? d.name : "",
                                 iotInput.text, earthInput.text)
                dialog.visible = false
                dialog.sendClicked()
            }
        }
    }
}
