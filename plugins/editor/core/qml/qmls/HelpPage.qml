import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/Config"

// The editor's help over the whole editor: what each tool of the tool bar
// does, the mouse in the 3D view and the keys. It keeps the pointer while shown.
Rectangle {
    id: help

    signal shownChanged(bool shown)

    function open() { visible = true }
    function close() { visible = false }

    objectName: "helpPage"
    anchors.fill: parent
    color: "#80000000"
    visible: false
    onVisibleChanged: shownChanged(visible)

    readonly property var sections: [
        {title: "工具栏", rows: [
            ["选择 / 移动 / 旋转 / 缩放", "点选构件，或拖动坐标轴移动、旋转、缩放所选构件"],
            ["框选", "切换为拖出矩形框选构件"],
            ["撤销 / 重做 / 保存", "撤销或重做上一步编辑，保存工程"],
            ["FBX / 资源", "导入FBX模型或引擎资源"],
            ["BIM / DWG / 新建BIM", "导入BIM工程或DWG图纸，新建BIM工程"],
            ["飞到 / 重定位 / 落地", "相机飞到所选构件，重定位构件，构件落到地面"],
            ["显隐 / BIM显隐", "显示或隐藏全部构件、全部BIM工程"],
            ["子工程 / 退出子工程", "进入所选子工程编辑，或回到主工程"],
            ["基准点 / 两点移动 / 基准点旋转", "按基准点移动或旋转构件"],
            ["阵列", "按行列复制所选构件"],
            ["压平", "压平、覆盖、水面和地形挖洞"],
            ["地形", "添加地形、倾斜摄影和I3S图层"],
            ["OSM", "从OpenStreetMap导入建筑"],
            ["模型库 / 场景模型", "放置模型库和场景模型列表中的模型"],
            ["转换", "转换工程数据包、DWG和FBX文件"],
            ["漫游", "第一人称漫游场景"],
            ["BIM工程 / 楼层匹配", "下载BIM工程，匹配楼层"]]},
        {title: "鼠标", rows: [
            ["左键", "选择构件；按住拖动所选工具的坐标轴"],
            ["右键拖动", "旋转视角"],
            ["中键拖动", "平移视角"],
            ["滚轮", "缩放视角"]]},
        {title: "键盘", rows: [
            ["W / A / S / D", "前进、左移、后退、右移"],
            ["E / Q", "上升、下降"],
            ["方向键 ← →", "左转、右转"],
            ["Ctrl+Z / Ctrl+Y", "撤销、重做"],
            ["Delete", "删除所选构件"],
            ["Esc", "取消选择，显示工程信息"],
            ["Ctrl+Alt+Shift+U", "导入引擎资源"]]}
    ]

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }
    Rectangle {
        id: box
        anchors.centerIn: parent
        width: 600
        height: 560
        color: EConfig.eDialogBackground
        border.width: 1
        border.color: EConfig.eDialogBorder
        EText {
            x: 16
            y: 12
            text: "帮助"
            font.bold: true
        }
        Flickable {
            x: 16
            y: 40
            width: box.width - 32
            height: box.height - 96
            contentHeight: column.height
            clip: true
            Column {
                id: column
                width: parent.width
                spacing: 4
                Repeater {
                    model: help.sections
                    delegate: Column {
                        width: column.width
                        spacing: 2
                        EText {
                            text: modelData.title
                            font.bold: true
                            topPadding: 6
                        }
                        Repeater {
                            model: modelData.rows
                            delegate: Row {
                                spacing: 12
                                EText { width: 200; text: modelData[0]; wrapMode: Text.Wrap; elide: Text.ElideNone }
                                EText { width: column.width - 212; text: modelData[1]; wrapMode: Text.Wrap; elide: Text.ElideNone }
                            }
                        }
                    }
                }
            }
        }
        Rectangle {
            objectName: "helpClose"
            x: box.width - 96
            y: box.height - 44
            width: 80
            height: 28
            color: "#3d7bf7"
            EText {
                anchors.centerIn: parent
                text: "关闭"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: help.close()
            }
        }
    }
}
