import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// The camera's roam mode and speed, the outline of selected objects and VR.
EditorPanel {
    id: panel

    property var physicsTool: null

    objectName: "roamItem"
    title: "漫游"

    readonly property var modes: [
        {mode: 0, text: "观察"}, {mode: 1, text: "漫游"}, {mode: 2, text: "行走"},
        {mode: 3, text: "驾车"}, {mode: 5, text: "飞行"}
    ]

    Flow {
        width: parent.width
        spacing: 4
        Repeater {
            model: panel.modes
            ETextBtn {
                objectName: "roamMode" + modelData.mode
                text: modelData.text
                color: panel.physicsTool && panel.physicsTool.wanderMode === modelData.mode ? "#1473e6" : "transparent"
                onClick: panel.physicsTool.wanderMode = modelData.mode
            }
        }
    }
    Row {
        spacing: 6
        EText { text: "速度"; height: speed.height }
        Slider {
            id: speed
            objectName: "roamSpeed"
            width: 200
            from: 0
            to: 1
            value: panel.physicsTool ? panel.physicsTool.speed : 0.5
            onMoved: panel.physicsTool.speed = value
        }
    }
    Row {
        spacing: 12
        Biz.ERadioBtn {
            objectName: "roamOutline"
            text: "选中描边"
            autoExclusive: false
            checked: panel.physicsTool !== null && panel.physicsTool.enableOutline
            onToggled: panel.physicsTool.enableOutline = checked
        }
        Biz.ERadioBtn {
            objectName: "roamVr"
            text: "VR"
            autoExclusive: false
            checked: panel.physicsTool !== null && panel.physicsTool.vr
            // A headset that does not start switches itself off again.
            onToggled: {
                panel.physicsTool.SetVr(checked)
                checked = panel.physicsTool.vr
            }
        }
    }
}
