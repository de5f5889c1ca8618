import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz
import "qrc:/EditorShared/qmls/Config"

// The property cards of what is selected: the project, a component, a
// folder, several components, a component bound to a BIM project, a GIS
// resource, an element of a converted model or a VXM project, as the card
// controller's card type says. Edits are written into the card data and
// committed by the card controller; a position or an angle that is not a
// number is refused and the field shows its value again.
Rectangle {
    id: panel

    property var infoCardContller: null
    // The edit context: the cards' fly-to buttons.
    property var editContext: null
    property var projCardData: null
    property var compCardData: null
    property var bimRefCompData: null
    property var gisCardData: null
    property var compTempData: null
    property var compTempDesModel: null

    readonly property bool showsComp: compCardData !== null && compCardData.guid !== ""
    readonly property bool showsBimRef: bimRefCompData !== null && bimRefCompData.compGuid !== ""
    readonly property bool showsGis: gisCardData !== null && gisCardData.guid !== ""
    // The controller's card type; without one, the card of the data that holds a GUID.
    readonly property int card: infoCardContller !== null && infoCardContller.cardType !== undefined
                                ? infoCardContller.cardType : showsComp ? 1 : showsBimRef ? 2 : showsGis ? 5 : 0

    color: EConfig.eGlobalBackGround

    function number(value) { return value === undefined ? "" : Number(value).toFixed(2) }
    // The typed number, or undefined for a text that is not one.
    function typed(text) {
        var value = Number(text)
        return text.trim() === "" || isNaN(value) ? undefined : value
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 8
        contentHeight: cards.implicitHeight
        clip: true

        Column {
            id: cards
            width: parent.width
            spacing: 6

            Column {
                objectName: "projCard"
                spacing: 6
                visible: panel.projCardData !== null && panel.card === 0
                EText { text: "工程"; font.bold: true }
                CardRow { objectName: "proj_name"; label: "名称"; value: panel.projCardData ? panel.projCardData.name : "" }
                CardRow { objectName: "proj_type"; label: "类型"; value: panel.projCardData ? panel.projCardData.type : "" }
                CardRow { objectName: "proj_regionName"; label: "区域"; value: panel.projCardData ? panel.projCardData.regionName : "" }
                CardRow { objectName: "proj_longitude"; label: "经度"; value: panel.projCardData ? panel.projCardData.longitude : "" }
                CardRow { objectName: "proj_latitude"; label: "纬度"; value: panel.projCardData ? panel.projCardData.latitude : "" }
                Row {
                    spacing: 6
                    Biz.EDialogTextBtn {
                        objectName: "projBindView"
                        text: panel.projCardData && panel.projCardData.bBindPos ? "解除视角" : "绑定视角"
                        onClick: panel.infoCardContller.negateProjBind()
                    }
                    Biz.EDialogTextBtn {
                        objectName: "projFlyTo"
                        text: "飞到工程"
                        enabled: panel.editContext !== null && panel.projCardData !== null
                        onClick: panel.editContext.flyToProj(panel.projCardData.guid)
                    }
                }
            }

            Column {
                objectName: "compCard"
                spacing: 6
                visible: panel.card === 1 || panel.card === 3
                EText { text: panel.card === 3 ? "文件夹" : "构件"; font.bold: true }
                LabeledField {
                    id: compName
                    objectName: "compName"
                    label: "名称"
                    text: panel.compCardData ? panel.compCardData.name : ""
                    onEditingFinished: {
                        panel.compCardData.name = compName.text
                        if (panel.card === 3) panel.infoCardContller.updateFolderComp()
                        else panel.infoCardContller.updateComp()
                    }
                }
            }
            Column {
                objectName: "compTransfCard"
                spacing: 6
                visible: panel.card === 1
                Repeater {
                    model: ["posX", "posY", "posZ"]
                    LabeledField {
                        objectName: "comp_" + modelData
                        label: ["X", "Y", "Z"][index]
                        enabled: panel.compCardData !== null && panel.compCardData.canChangeTransf
                        text: panel.compCardData ? panel.number(panel.compCardData[modelData]) : ""
                        onEditingFinished: {
                            var value = panel.typed(text)
                            if (value === undefined) {
                                text = panel.number(panel.compCardData[modelData])
                                return
                            }
                            panel.compCardData[modelData] = value
                            panel.infoCardContller.updateTransf()
                        }
                    }
                }
                CardRow {
                    objectName: "compRotation"
                    label: "旋转"
                    value: panel.compCardData ? panel.number(panel.compCardData.rotationX) + ", " +
                                                panel.number(panel.compCardData.rotationY) + ", " +
                                                panel.number(panel.compCardData.rotationZ) : ""
                }
                LabeledField {
                    id: angle
                    objectName: "compAngle"
                    label: "角度"
                    text: "90"
                    onEditingFinished: if (panel.typed(text) === undefined) text = "90"
                }
                Row {
                    spacing: 4
                    Repeater {
                        model: ["X", "Y", "Z"]
                        ETextBtn {
                            objectName: "compRotate" + modelData
                            text: "转" + modelData
                            onClick: {
                                var value = panel.typed(angle.text)
                                if (value !== undefined) panel.infoCardContller.rotateAdujust(index, value)
                            }
                        }
                    }
                    ETextBtn {
                        objectName: "compClearRotate"
                        text: "清除旋转"
                        onClick: panel.infoCardContller.clearRotate()
                    }
                }
                CardRow { label: "设备"; value: panel.compCardData ? panel.compCardData.deviceID : "" }
                Flow {
                    width: parent.width
                    spacing: 4
                    ETextBtn {
                        objectName: "compStartTranslate"
                        text: "坐标移动"
                        onClick: panel.infoCardContller.startTranslate()
                    }
                    ETextBtn {
                        objectName: "compMoveByDatum"
                        text: "基准点移动"
                        onClick: panel.infoCardContller.moveByDatumPoint()
                    }
                    ETextBtn {
                        objectName: "compRotateByDatum"
                        text: "基准点旋转"
                        onClick: panel.infoCardContller.rotateByDatumPoint()
                    }
                    ETextBtn {
                        objectName: "compBindView"
                        text: panel.compCardData && panel.compCardData.bBindPos ? "解除视角" : "绑定视角"
                        onClick: panel.infoCardContller.negateCompBind()
                    }
                    ETextBtn {
                        objectName: "compFlyTo"
                        text: "飞到构件"
                        enabled: panel.editContext !== null && panel.compCardData !== null
                        onClick: panel.editContext.flyToComp(panel.compCardData.guid)
                    }
                }
            }

            Column {
                objectName: "compTempCard"
                spacing: 6
                visible: panel.compTempData !== null && (panel.card === 1 || panel.card === 3 || panel.card === 4)
                EText { text: "参数模板"; font.bold: true }
                CardRow { label: "模板"; value: panel.compTempData ? panel.compTempData.typeName : "" }
                Flow {
                    width: parent.width
                    spacing: 4
                    Repeater {
                        model: panel.compTempDesModel
                        ETextBtn {
                            objectName: "template_" + title.sysName
                            text: title.name
                            onClick: {
                                panel.compTempData.sysName = title.sysName
                                panel.compTempData.typeName = title.name
                                panel.infoCardContller.setTempParam(title.sysName)
                            }
                        }
                    }
                }
                Repeater {
                    model: panel.compTempData ? panel.compTempData.cacheParam : []
                    LabeledField {
                        objectName: "param_" + modelData.sysName
                        label: modelData.name
                        text: modelData.value
                        onEditingFinished: panel.compTempData.setJsonData(index, text)
                    }
                }
                ETextBtn {
                    objectName: "compTempCommit"
                    text: "应用"
                    onClick: {
                        if (panel.card === 4) panel.infoCardContller.updateMutiComp(multiName.text)
                        else if (panel.card === 3) panel.infoCardContller.updateFolderComp()
                        else panel.infoCardContller.updateComp()
                    }
                }
            }

            Column {
                objectName: "multCompCard"
                spacing: 6
                visible: panel.card === 4
                EText { text: "多个构件"; font.bold: true }
                LabeledField {
                    id: multiName
                    objectName: "multName"
                    label: "名称"
                    onEditingFinished: panel.infoCardContller.updateMutiComp(text)
                }
            }

            Column {
                objectName: "bimCompCard"
                spacing: 6
                visible: panel.card === 6
                readonly property var values: panel.infoCardContller && panel.infoCardContller.bimComp
                                               ? panel.infoCardContller.bimComp : ({})
                EText { text: "模型构件"; font.bold: true }
                Repeater {
                    model: [["名称", "name"], ["工程", "projName"], ["专业", "zhuanye"], ["楼层", "floor"],
                            ["大类", "dalei"], ["小类", "xiaolei"], ["BIM编号", "bimguid"]]
                    CardRow {
                        objectName: "bimComp_" + modelData[1]
                        label: modelData[0]
                        value: parent.values[modelData[1]] !== undefined ? parent.values[modelData[1]] : ""
                    }
                }
            }

            Column {
                objectName: "vxmProjCard"
                spacing: 6
                visible: panel.card === 7
                readonly property var values: panel.infoCardContller && panel.infoCardContller.vxmProj
                                               ? panel.infoCardContller.vxmProj : ({})
                EText { text: "VXM 工程"; font.bold: true }
                CardRow { objectName: "vxm_name"; label: "名称"; value: parent.values.name !== undefined ? parent.values.name : "" }
                CardRow { objectName: "vxm_type"; label: "类型"; value: parent.values.type !== undefined ? parent.values.type : "" }
                CardRow {
                    objectName: "vxm_convertType"
                    label: "模式"
                    value: parent.values.convertType !== undefined ? parent.values.convertType : ""
                }
                CardRow {
                    label: "位置"
                    value: parent.values.posX !== undefined ? panel.number(parent.values.posX) + ", " +
                                                              panel.number(parent.values.posY) + ", " +
                                                              panel.number(parent.values.posZ) : ""
                }
            }

            Column {
                objectName: "bimRefCard"
                spacing: 6
                visible: panel.card === 2
                EText { text: "BIM 工程"; font.bold: true }
                CardRow { objectName: "bimRef_projName"; label: "名称"; value: panel.bimRefCompData ? panel.bimRefCompData.projName : "" }
                CardRow { objectName: "bimRef_projType"; label: "类型"; value: panel.bimRefCompData ? panel.bimRefCompData.projType : "" }
                Repeater {
                    model: ["posX", "posY", "posZ"]
                    LabeledField {
                        objectName: "bimRef_" + modelData
                        label: ["X", "Y", "Z"][index]
                        text: panel.bimRefCompData ? panel.number(panel.bimRefCompData[modelData]) : ""
                        onEditingFinished: {
                            var value = panel.typed(text)
                            if (value === undefined) {
                                text = panel.number(panel.bimRefCompData[modelData])
                                return
                            }
                            panel.bimRefCompData[modelData] = value
                            panel.infoCardContller.updateBimModeComp()
                        }
                    }
                }
                Row {
                    spacing: 4
                    ETextBtn {
                        objectName: "bimRefBindView"
                        text: panel.bimRefCompData && panel.bimRefCompData.bBindPos ? "解除视角" : "绑定视角"
                        onClick: panel.infoCardContller.bindBimRefComp()
                    }
                    ETextBtn {
                        objectName: "bimRefDecal"
                        text: panel.bimRefCompData && panel.bimRefCompData.isDecalModel ? "模型显示" : "贴花显示"
                        visible: panel.bimRefCompData !== null && panel.bimRefCompData.hasDWGProj
                        onClick: panel.infoCardContller.updateDWGDecalModel(!panel.bimRefCompData.isDecalModel)
                    }
                }
            }

            Column {
                objectName: "gisCard"
                spacing: 6
                visible: panel.card === 5
                EText { text: "GIS 资源"; font.bold: true }
                LabeledField {
                    id: gisName
                    objectName: "gisName"
                    label: "名称"
                    text: panel.gisCardData ? panel.gisCardData.name : ""
                    onEditingFinished: {
                        panel.gisCardData.name = gisName.text
                        panel.infoCardContller.updateGisComp()
                    }
                }
                CardRow { objectName: "gisType"; label: "类型"; value: panel.gisCardData ? panel.gisCardData.compType : "" }
                CardRow { label: "地址"; value: panel.gisCardData ? panel.gisCardData.serUrl : "" }
                CardRow { objectName: "gisSize"; label: "范围"; value: panel.gisCardData ? panel.gisCardData.spaceSize : "" }
            }
        }
    }
}
