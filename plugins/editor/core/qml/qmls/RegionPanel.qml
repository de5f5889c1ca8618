import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// Flattening, covers and terrain holes drawn as a region in the view.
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
            onClick: panel.flattenControl.startHoleComp()
        }
    }
    Biz.ERadioBtn {
        id: wall
        objectName: "regionWall"
        text: "洞壁"
        autoExclusive: false
        onCheckedChanged: panel.flattenControl.setHasWall(checked)
    }
    LabeledField { id: holeLength; label: "长"; text: "10" }
    LabeledField { id: holeWidth; label: "宽"; text: "10" }
    LabeledField { id: holeDepth; label: "高"; text: "5" }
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
