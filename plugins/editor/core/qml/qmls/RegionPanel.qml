import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// Flattening and terrain holes: a region drawn in the view, or a box sized
// here, becomes a component of the project.
EditorPanel {
    id: panel

    property var flattenControl: null
    property var regionController: null

    objectName: "regionItem"
    title: "压平与地形洞"

    onClosed: if (flattenControl) flattenControl.endProcess()

    // How the region is drawn in the view: a rectangle (0) or a polygon (1).
    Row {
        spacing: 8
        Repeater {
            model: ["矩形", "多边形"]
            Biz.ERadioBtn {
                objectName: "regionMode" + index
                text: modelData
                enabled: panel.regionController !== null
                checked: panel.regionController !== null && panel.regionController.regionMode === index
                onToggled: panel.regionController.regionMode = index
            }
        }
    }
    Row {
        spacing: 8
        Biz.EDialogTextBtn {
            objectName: "regionFlatten"
            text: "压平"
            onClick: panel.flattenControl.startFlattenComp()
        }
        Biz.EDialogTextBtn {
            objectName: "regionHole"
            text: "地形洞"
            // The tool starts on both kinds of layer and the first wall image.
            onClick: {
                panel.flattenControl.startHoleComp()
                targets.chosen = 0
                images.chosen = 0
            }
        }
    }
    // The layers the hole cuts: both kinds, the map and terrain tiles, the 3D Tiles.
    Row {
        spacing: 8
        Repeater {
            id: targets
            property int chosen: 0
            model: ["全部", "地形", "倾斜摄影"]
            Biz.ERadioBtn {
                objectName: "holeTarget" + index
                text: modelData
                checked: targets.chosen === index
                onToggled: {
                    targets.chosen = index
                    panel.flattenControl.setHoleTarget(index)
                }
            }
        }
    }
    Biz.ERadioBtn {
        id: wall
        objectName: "regionWall"
        text: "洞壁"
        autoExclusive: false
        onCheckedChanged: panel.flattenControl.setHasWall(checked)
    }
    // The wall images; the first is chosen when the hole tool starts.
    Flow {
        id: images
        property int chosen: 0
        width: parent.width
        spacing: 4
        visible: wall.checked
        Repeater {
            model: panel.flattenControl ? panel.flattenControl.imageArray : []
            Rectangle {
                objectName: "holeImage_" + modelData.name
                width: 48
                height: 48
                color: "transparent"
                border.color: images.chosen === index ? "#1473e6" : "transparent"
                border.width: 2
                Image {
                    anchors.fill: parent
                    anchors.margins: 2
                    source: modelData.path
                    fillMode: Image.PreserveAspectCrop
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        images.chosen = index
                        panel.flattenControl.setImageIndex(index)
                    }
                }
            }
        }
    }
    LabeledField { id: holeLength; objectName: "holeLength"; label: "长"; text: "10" }
    LabeledField { id: holeWidth; objectName: "holeWidth"; label: "宽"; text: "10" }
    LabeledField { id: holeDepth; objectName: "holeDepth"; label: "高"; text: "10" }
    Row {
        spacing: 8
        Biz.EDialogTextBtn {
            objectName: "regionResize"
            text: "应用尺寸"
            onClick: panel.flattenControl.changeHoldComp(Number(holeLength.text), Number(holeWidth.text), Number(holeDepth.text))
        }
        Biz.EDialogTextBtn {
            objectName: "regionCreate"
            text: "生成"
            onClick: panel.flattenControl.createComp(Number(holeDepth.text))
        }
        Biz.EDialogTextBtn {
            objectName: "regionEnd"
            text: "结束"
            onClick: panel.flattenControl.endProcess()
        }
    }
}
