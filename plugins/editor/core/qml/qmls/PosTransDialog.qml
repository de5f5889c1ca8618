import QtQuick 2.15
import "qrc:/EditorShared/qmls"
import "qrc:/EditorShared/qmls/BizComponent" as Biz

// Moving the selected components by a datum point: the point picked in the
// view moves onto the coordinates typed here.
EditorPanel {
    id: dialog

    property var posTranslateMgr: null

    objectName: "posTransDialog"
    title: "基准点移动"

    onVisibleChanged: if (visible && posTranslateMgr) posTranslateMgr.startTranslate()
    onClosed: if (posTranslateMgr) posTranslateMgr.cancelTranslate()

    EText {
        objectName: "capturePoint"
        text: dialog.posTranslateMgr && dialog.posTranslateMgr.capturePoint !== ""
              ? "基准点: " + dialog.posTranslateMgr.capturePoint : "请在场景中拾取基准点"
    }
    Biz.ERadioBtn {
        id: geographic
        text: "经纬度坐标"
        autoExclusive: false
    }
    LabeledField { id: targetX; label: "经度/X"; text: "0" }
    LabeledField { id: targetY; label: "纬度/Y"; text: "0" }
    LabeledField { id: targetZ; label: "高度/Z"; text: "0" }
    Row {
        spacing: 8
        Biz.EDialogTextBtn {
            objectName: "posTransMove"
            text: "移动"
            enabled: dialog.posTranslateMgr !== null && dialog.posTranslateMgr.isSelectPoint
            onClick: dialog.posTranslateMgr.moveTargetComp(geographic.checked, Number(targetX.text),
                                                           Number(targetY.text), Number(targetZ.text))
        }
        Biz.EDialogTextBtn {
            objectName: "posTransFinish"
            text: "完成"
            onClick: {
                if (dialog.posTranslateMgr) dialog.posTranslateMgr.finishTranslate()
                dialog.visible = false
            }
        }
    }
}
