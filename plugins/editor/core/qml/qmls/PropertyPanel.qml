import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz
import "qrc:/EditorShared/qmls/Config"

// The property cards of what is selected: the project, a component, a
// component bound to a BIM project or a GIS resource. Edits are written into
// the card data and committed by the card controller.
Rectangle {
    id: panel

    property var infoCardContller: null
    property var projCardData: null
    property var compCardData: null
    property var bimRefCompData: null
    property var gisCardData: null

    readonly property bool showsComp: compCardData !== null && compCardData.guid !== ""
    readonly property bool showsBimRef: bimRefCompData !== null && bimRefCompData.compGuid !== ""
    readonly property bool showsGis: gisCardData !== null && gisCardData.guid !== ""

    color: EConfig.eGlobalBackGround

    function number(value) { return value === undefined ? "" : Number(value).toFixed(2) }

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
                visible: panel.projCardData !== null && !panel.showsComp && !panel.showsBimRef && !panel.showsGis
                EText { text: "工程"; font.bold: true }
                CardRow { label: "名称"; value: panel.projCardData ? panel.projCardData.name : "" }
                CardRow { label: "类型"; value: panel.projCardData ? panel.projCardData.type : "" }
                CardRow { label: "区域"; value: panel.projCardData ? panel.projCardData.regionName : "" }
                CardRow { label: "经度"; value: panel.projCardData ? panel.projCardData.longitude : "" }
                CardRow { label: "纬度"; value: panel.projCardData ? panel.projCardData.latitude : "" }
                Biz.EDialogTextBtn {
                    objectName: "projBindView"
                    text: panel.projCardData && panel.projCardData.bBindPos ? "解除视角" : "绑定视角"
                    onClick: panel.infoCardContller.negateProjBind()
                }
            }

            Column {
                objectName: "compCard"
                spacing: 6
                visible: panel.showsComp
                EText { text: "构件"; font.bold: true }
                LabeledField {
                    id: compName
                    objectName: "compName"
                    label: "名称"
                    text: panel.compCardData ? panel.compCardData.name : ""
                    onEditingFinished: {
                        panel.compCardData.name = compName.text
                        panel.infoCardContller.updateComp()
                    }
                }
                Repeater {
                    model: ["posX", "posY", "posZ"]
                    LabeledField {
                        objectName: "comp_" + modelData
                        label: ["X", "Y", "Z"][index]
                        enabled: panel.compCardData !== null && panel.compCardData.canChangeTransf
                        text: panel.compCardData ? panel.number(panel.compCardData[modelData]) : ""
                        onEditingFinished: {
                            panel.compCardData[modelData] = Number(text)
                            panel.infoCardContller.updateTransf()
                        }
                    }
                }
                CardRow {
                    label: "旋转"
                    value: panel.compCardData ? panel.number(panel.compCardData.rotationX) + ", " +
                                                panel.number(panel.compCardData.rotationY) + ", " +
                                                panel.number(panel.compCardData.rotationZ) : ""
                }
                Row {
                    spacing: 4
                    Repeater {
                        model: ["X", "Y", "Z"]
                        ETextBtn {
                            text: "转" + modelData
                            onClick: panel.infoCardContller.rotateAdujust(index, 90)
                        }
                    }
                    ETextBtn {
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
                }
            }

            Column {
                objectName: "bimRefCard"
                spacing: 6
                visible: panel.showsBimRef
                EText { text: "BIM 工程"; font.bold: true }
                CardRow { label: "名称"; value: panel.bimRefCompData ? panel.bimRefCompData.projName : "" }
                CardRow { label: "类型"; value: panel.bimRefCompData ? panel.bimRefCompData.projType : "" }
                CardRow {
                    label: "位置"
                    value: panel.bimRefCompData ? panel.number(panel.bimRefCompData.posX) + ", " +
                                                  panel.number(panel.bimRefCompData.posY) + ", " +
                                                  panel.number(panel.bimRefCompData.posZ) : ""
                }
                Row {
                    spacing: 4
                    ETextBtn {
                        objectName: "bimRefBindView"
                        text: "绑定视角"
                        onClick: panel.infoCardContller.bindBimRefComp()
                    }
                    ETextBtn {
                        text: panel.bimRefCompData && panel.bimRefCompData.isDecalModel ? "模型显示" : "贴花显示"
                        visible: panel.bimRefCompData !== null && panel.bimRefCompData.hasDWGProj
                        onClick: panel.infoCardContller.updateDWGDecalModel(!panel.bimRefCompData.isDecalModel)
                    }
                }
            }

            Column {
                objectName: "gisCard"
                spacing: 6
                visible: panel.showsGis
                EText { text: "GIS 资源"; font.bold: true }
                LabeledField {
                    id: gisName
                    label: "名称"
                    text: panel.gisCardData ? panel.gisCardData.name : ""
                    onEditingFinished: {
                        panel.gisCardData.name = gisName.text
                        panel.infoCardContller.updateGisComp()
                    }
                }
                CardRow { label: "类型"; value: panel.gisCardData ? panel.gisCardData.compType : "" }
                CardRow { label: "地址"; value: panel.gisCardData ? panel.gisCardData.serUrl : "" }
                CardRow { label: "范围"; value: panel.gisCardData ? panel.gisCardData.spaceSize : "" }
            }
        }
    }
}
