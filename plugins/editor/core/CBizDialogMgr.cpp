/*
 * Merges two sources of open dialogs into one "dialogShow" message. Init registers this object
 * with the business framework's utility and its message boxes, whose callbacks move m_openCount;
 * PostInit connects to the editor context, whose own count is read afresh through EditorDialogs.
 * An opening is reported at once, the end not before both counts are below one.
 */
#include "plugins/editor/core/CBizDialogMgr.h"

#include <QQmlContext>
#include <QQuickWidget>

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/IBizHub.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CIPC.h"
#include "plugins/editor/core/EditorLookup.h"

namespace Terrix {

namespace {

BIZHUB::IBizUtil* BizUtil() {
    auto* biz = BIZHUB::FindMgr<BIZHUB::IBizMgr>(BIZHUB::kBizMgrName);
    return biz ? biz->GetBizUtil() : nullptr;
}

int EditorDialogs() {
    const CEditorContextMgr* context = FindEditorContext();
    return context ? context->dialogShownCount() : 0;
}

void SendDialogShow(bool shown) {
    SendHomeMessage(QStringLiteral("dialogShow"), shown);
}

}  // namespace

bool CBizDialogMgr::Init() {
    if (BIZHUB::IBizUtil* util = BizUtil()) util->AddObserver(this);
    if (BIZHUB::IMessageBoxMgr* boxes = MessageBoxes()) boxes->AddObserver(this);
    return true;
}

bool CBizDialogMgr::PostInit() {
    if (CEditorContextMgr* context = FindEditorContext())
        connect(context, &CEditorContextMgr::dialogShownCountChanged, this, &CBizDialogMgr::onDialogCountChanged);
    BIZHUB::IBizViewContext* view = BIZHUB::FindViewContext();
    BIZHUB::IBizHub* frame = view ? view->GetFrame() : nullptr;
    // Without a frame whose widget is a QQuickWidget the QML property is not set, and PostInit
    // still reports success.
    if (auto* quick = frame ? qobject_cast<QQuickWidget*>(frame->GetWidget()) : nullptr)
        quick->rootContext()->setContextProperty(QStringLiteral("bizDialogMgr"), this);
    return true;
}

bool CBizDialogMgr::UnInit() {
    if (BIZHUB::IBizUtil* util = BizUtil()) util->RemoveObserver(this);
    if (BIZHUB::IMessageBoxMgr* boxes = MessageBoxes()) boxes->RemoveObserver(this);
    return true;
}

void CBizDialogMgr::OnDialogOpen() {
    ++m_openCount;
    SendDialogShow(true);
}

void CBizDialogMgr::OnDialogClose() {
    --m_openCount;
    // With one business dialog and one editor dialog open, closing the first leaves 0 and 1, so
    // nothing is sent; onDialogCountChanged sends the false once the editor's count falls to 0
    // too.
    if (m_openCount < 1 && EditorDialogs() < 1) SendDialogShow(false);
}

void CBizDialogMgr::onDialogCountChanged() {
    if (EditorDialogs() > 0)
        SendDialogShow(true);
    else if (m_openCount < 1)
        SendDialogShow(false);
}

QString CBizDialogMgr::getOpenFile(const QString& title, const QString& folder, const QString& filterList) {
    BIZHUB::IBizUtil* util = BizUtil();
    return util ? util->GetOpenFileName(title, folder, filterList) : QString();
}

}  // namespace Terrix
