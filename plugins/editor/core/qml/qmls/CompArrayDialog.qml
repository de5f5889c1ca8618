import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// A row of copies of the selected component: the first copy is placed in the
// view, the rest follow at the same step.
EditorPanel {
    id: dialog

    property var compArrayMgr: null

    objectName: "compArrayDialog"
    title: "构件阵列"

    onVisibleChanged: if (visible && compArrayMgr && !compArrayMgr.startCompArray()) visible = false
    onClosed: if (compArrayMgr && compArrayMgr.isCompArray) compArrayMgr.cancleCompArray()

    LabeledField {
        id: count
        label: "数量"
        text: "3"
        field.validator: IntValidator { bottom: 1; top: 100 }
    }
    Row {
        spacing: 8
        Biz.EDialogTextBtn {
            objectName: "compArrayCreate"
            text: "生成"
            enabled: count.field.acceptableInput
            onClick: {
                dialog.compArrayMgr.createCompArray(Number(count.text))
                dialog.visible = false
            }
        }
        Biz.EDialogTextBtn {
            objectName: "compArrayFinish"
            text: "完成"
            onClick: {
                dialog.compArrayMgr.finishCompArray()
                dialog.visible = false
            }
        }
        Biz.EDialogTextBtn {
            objectName: "compArrayCancel"
            text: "取消"
            onClick: dialog.close()
        }
    }
}
