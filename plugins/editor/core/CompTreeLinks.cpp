/*
 * Supplies the component tree with the editor's services through a table of function pointers, so
 * the tree code can call them without including the headers used here. SetCompTreeLinks fills the
 * table and must run before the tree uses a link; ResetCompTreeLinks clears it again. The
 * functions keep no state: each looks up its manager at the call and, when that is missing, does
 * nothing or returns a neutral value such as false, 0 or an empty list.
 */
#include "plugins/editor/core/CompTreeLinks.h"

#include <list>

#include "framework/kernel/IMemento.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IEditorMementoMgr.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/IInfoCard.h"
#include "plugins/editor/comptree/ISelectorMgr.h"
#include "plugins/editor/core/CInfoCardController.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/EditorLookup.h"
#include "plugins/editor/core/IConvertBusy.h"
#include "plugins/editor/core/InfoCardLookup.h"

namespace Terrix {

namespace {

BIZHUB::IEditorMementoMgr* undoMgr() {
    return BIZHUB::FindMgr<BIZHUB::IEditorMementoMgr>(BIZHUB::kUndoRedoMgrName);
}

// Keeps the order and any duplicates of the input.
std::list<std::wstring> wideList(const QStringList& guids) {
    std::list<std::wstring> wide;
    for (const QString& guid : guids) wide.push_back(guid.toStdWString());
    return wide;
}

QString currentProjectGuid() {
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
    const BIZHUB::ProjectModel project = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    // An empty text means that there is no proxy or no current project; a caller cannot tell
    // which.
    return project ? project->GetGuid() : QString();
}

bool bimModeOrMainProject() {
    const CEditorContextMgr* context = FindEditorContext();
    // Without a context the answer is false, the same as for a project that is not the main one
    // outside BIM mode.
    return context &&
           (context->curProjMode() == CEditorContextMgr::EProjMode::BIMMODE || context->isMainProject());
}

void deferSubProjectClose(const QString& guid) {
    if (CEditorContextMgr* context = FindEditorContext()) context->addRemovedSubProject(guid);
}

bool question(const QString& title, const QString& text) {
    BIZHUB::IMessageBoxMgr* boxes = MessageBoxes();
    // A missing message box manager counts as a no, so a caller does not take it for consent.
    return boxes && boxes->Question(title, text, QStringLiteral("是"), QStringLiteral("否"));
}

void notice(const QString& title, const QString& text) {
    // Uses the same box as question, but with an empty second button text, and drops the answer.
    if (BIZHUB::IMessageBoxMgr* boxes = MessageBoxes()) boxes->Question(title, text, QStringLiteral("是"), QString());
}

void pushMemento(QORA::IMemento* memento) {
    // The caller gives up the memento either way: the undo manager receives it, or it is deleted
    // here so that it does not leak. The pointer must not be used or deleted after the call.
    if (BIZHUB::IEditorMementoMgr* undo = undoMgr())
        undo->Push(memento);
    else
        delete memento;
}

void clearSceneSelection() {
    // Selecting an empty list is how the selection is cleared; the shared_ptr keeps the selector
    // alive during the call.
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector()) selector->SelectComps({});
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

ISelectorMgr* selectorMgr() {
    // The cast also gives null for a manager that does not implement ISelectorMgr, and the
    // functions below then do nothing.
    return dynamic_cast<ISelectorMgr*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(kSelectorMgrName)));
}

void treeSelectionChanged(const QVariant& sel, const QVariant& deSel, const QVariant& selModel, bool fromGis) {
    if (ISelectorMgr* selector = selectorMgr()) selector->onTreeSelectionChanged(sel, deSel, selModel, fromGis);
}

void clearComponentTreeSelection() {
    if (ISelectorMgr* selector = selectorMgr()) selector->clearComponentTreeSelection();
}

void showProjCard() {
    if (IInfoCard* cards = FindInfoCard()) cards->showProjCard();
}

void showBimModeCompCard(const QString& guid) {
    if (IInfoCard* cards = FindInfoCard()) cards->showBimModeCompCard(guid);
}

void showGisResourceCard(const QString& guid) {
    auto* controllers = BIZHUB::FindMgr<CViewControllerMgr>(kViewControllerMgrName);
    // Goes to the concrete CInfoCardController through the controller manager, while the two cards
    // above are shown through IInfoCard.
    if (auto* cards = controllers ? controllers->getController<CInfoCardController>() : nullptr) cards->showGisCard(guid);
}

int projectMode() {
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
    // A missing proxy reads the same as mode 0.
    return proxy ? proxy->GetMode() : 0;
}

void addSelectFilter(const QString& name, std::function<bool(QORA::UNIGINE::IComp*)> filter) {
    // The filter is moved on, not copied. Without a selector it is dropped and not kept for later,
    // so the caller would have to add it again; the name is the key for removeSelectFilter.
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
    // Asking through IConvertBusy keeps the converter's class out of this code; a missing manager
    // counts as idle.
    const auto* conversions = BIZHUB::FindMgr<IConvertBusy>(kVxmConvertMgrName);
    return conversions && conversions->IsConvertBusy();
}

std::set<std::wstring> selectedGuids() {
    std::set<std::wstring> guids;
    // GetSelection fills the set passed to it, which stays empty when there is no selector.
    if (const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector())
        selector->GetSelection(guids);
    return guids;
}

}  // namespace

void SetCompTreeLinks() {
    // This has to be a reference: a copy would take the pointers and leave the shared table
    // unchanged.
    SEditorLinks& links = EditorLinks();
    links.currentProjectGuid = &currentProjectGuid;
    links.bimModeOrMainProject = &bimModeOrMainProject;
    links.deferSubProjectClose = &deferSubProjectClose;
    links.question = &question;
    links.notice = &notice;
    links.pushMemento = &pushMemento;
    links.clearSceneSelection = &clearSceneSelection;
    links.pushAdd = &pushAdd;
    links.pushDelete = &pushDelete;
    links.endTransform = &endTransform;
    links.selectedGuids = &selectedGuids;
    links.treeSelectionChanged = &treeSelectionChanged;
    links.clearComponentTreeSelection = &clearComponentTreeSelection;
    links.showProjCard = &showProjCard;
    links.showBimModeCompCard = &showBimModeCompCard;
    links.showGisResourceCard = &showGisResourceCard;
    links.projectMode = &projectMode;
    links.addSelectFilter = &addSelectFilter;
    links.removeSelectFilter = &removeSelectFilter;
    links.currentProjectGuids = &currentProjectGuids;
    links.conversionRunning = &conversionRunning;
}

void ResetCompTreeLinks() {
    // Assigning a fresh table resets all links at once, so a link added to SetCompTreeLinks needs
    // no matching line here.
    EditorLinks() = SEditorLinks();
}

}  // namespace Terrix
