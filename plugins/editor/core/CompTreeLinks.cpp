#include "plugins/editor/core/CompTreeLinks.h"

#include <list>

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IEditorMementoMgr.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/EditorLookup.h"
#include "plugins/editor/core/IConvertBusy.h"

namespace Terrix {

namespace {

BIZHUB::IEditorMementoMgr* undoMgr() {
    return BIZHUB::FindMgr<BIZHUB::IEditorMementoMgr>(BIZHUB::kUndoRedoMgrName);
}

std::list<std::wstring> wideList(const QStringList& guids) {
    std::list<std::wstring> wide;
    for (const QString& guid : guids) wide.push_back(guid.toStdWString());
    return wide;
}

QString currentProjectGuid() {
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
    const BIZHUB::ProjectModel project = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    return project ? project->GetGuid() : QString();
}

bool bimModeOrMainProject() {
    const CEditorContextMgr* context = FindEditorContext();
    return context &&
           (context->curProjMode() == CEditorContextMgr::EProjMode::BIMMODE || context->isMainProject());
}

void deferSubProjectClose(const QString& guid) {
    if (CEditorContextMgr* context = FindEditorContext()) context->addRemovedSubProject(guid);
}

bool question(const QString& title, const QString& text) {
    BIZHUB::IMessageBoxMgr* boxes = MessageBoxes();
    return boxes && boxes->Question(title, text, QStringLiteral("是"), QStringLiteral("否"));
}

void pushAdd(const QStringList& guids) {
    if (BIZHUB::IEditorMementoMgr* undo = undoMgr()) undo->PushAdd(wideList(guids));
}

void pushDelete(const QStringList& guids) {
    if (BIZHUB::IEditorMementoMgr* undo = undoMgr()) undo->PushDelete(wideList(guids));
}

void endTransform(const std::set<std::wstring>& guids) {
    if (BIZHUB::IEditorMementoMgr* undo = undoMgr()) undo->PushCurrentTransforms(guids);
}

int projectMode() {
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
    return proxy ? proxy->GetMode() : 0;
}

void clearSceneSelection() {
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector()) selector->SelectComps({});
}

void addSelectFilter(const QString& name, std::function<bool(QORA::UNIGINE::IComp*)> filter) {
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector())
        selector->AddSelectFilter(name, std::move(filter));
}

void removeSelectFilter(const QString& name) {
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector())
        selector->RemoveSelectFilter(name);
}

QStringList currentProjectGuids() {
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
    return proxy ? proxy->GetCurBoundProjects() : QStringList();
}

bool conversionRunning() {
    const auto* conversions = BIZHUB::FindMgr<IConvertBusy>(kVxmConvertMgrName);
    return conversions && conversions->IsConvertBusy();
}

void notice(const QString& title, const QString& text) {
    if (BIZHUB::IMessageBoxMgr* boxes = MessageBoxes()) boxes->Question(title, text, QStringLiteral("是"), QString());
}

std::set<std::wstring> selectedGuids() {
    std::set<std::wstring> guids;
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector())
        selector->GetSelection(guids);
    return guids;
}

}  // namespace

void SetCompTreeLinks() {
    SEditorLinks& links = EditorLinks();
    links.currentProjectGuid = &currentProjectGuid;
    links.bimModeOrMainProject = &bimModeOrMainProject;
    links.deferSubProjectClose = &deferSubProjectClose;
    links.question = &question;
    links.pushAdd = &pushAdd;
    links.pushDelete = &pushDelete;
    links.endTransform = &endTransform;
    links.selectedGuids = &selectedGuids;
    links.projectMode = &projectMode;
    links.clearSceneSelection = &clearSceneSelection;
    links.addSelectFilter = &addSelectFilter;
    links.removeSelectFilter = &removeSelectFilter;
    links.currentProjectGuids = &currentProjectGuids;
    links.conversionRunning = &conversionRunning;
    links.notice = &notice;
}

void ResetCompTreeLinks() {
    EditorLinks() = SEditorLinks();
}

}  // namespace Terrix
