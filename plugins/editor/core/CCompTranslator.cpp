/*
 * Moves a component together with its members, and dims the rest of the scene while a tool works
 * on them. Begin gathers the members and dims the project; Transform or TransformAtPoint then
 * moves the whole list. The session closes with Commit, which keeps the move and records it for
 * undo, or with End, which only restores the look and the selection. Revert puts back the recorded
 * start transforms. TransformOnce does a single move with its undo record outside such a session.
 */
#include "plugins/editor/core/CCompTranslator.h"

#include <QColor>

#include <functional>

#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "framework/kernel/ICommandMgr.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IEditorMementoMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/IInfoCard.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/InfoCardLookup.h"
#include "plugins/editor/core/TransfAtPoint.h"
#include "plugins/engine/api/ICompMgr.h"

namespace Terrix {

namespace {

const QColor kDimmed(255, 255, 255, 45);
const QColor kNoColour(0, 0, 0, 0);

QORA::UNIGINE::IComp* Comp(const QString& guid) {
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    return comps ? comps->GetComp(guid) : nullptr;
}

// The selection is emptied first, so the component is selected anew even when it was the selected
// one already.
void Reselect(const QString& guid) {
    const std::shared_ptr<BIZHUB::ISceneSelector> selector = BIZHUB::FindSceneSelector();
    if (!selector) return;
    selector->SelectComps({});
    selector->SelectComps({guid.toStdWString()});
}

// The visiting list holds the groups on the current path and stops a group that contains itself;
// the result list stops a member reached twice. For a group G with members A and B, where A
// contains C, the order is C, A, B, G.
void CollectInto(const QString& guid, QStringList& list, QStringList& visiting) {
    QORA::UNIGINE::IComp* comp = Comp(guid);
    if (!comp || list.contains(guid) || visiting.contains(guid)) return;
    visiting.append(guid);
    for (const QString& member : comp->GetParam(CompParam::kChildren).split(QLatin1Char(',')))
        CollectInto(member, list, visiting);
    visiting.removeLast();
    list.append(guid);
}

}  // namespace

void CCompTranslator::CollectWithMembers(const QString& guid, QStringList& list) {
    QStringList visiting;
    CollectInto(guid, list, visiting);
}

// Adds to m_comps without emptying it, so an earlier session must have been closed by End or
// EndAndShow.
bool CCompTranslator::Begin(const QString& guid) {
    if (guid.isEmpty()) return false;
    m_compGuid = guid;
    CollectWithMembers(guid, m_comps);
    if (QORA::UNIGINE::IComp* comp = Comp(guid)) {
        comp->SetPickable(true);
        comp->SetSelected(false);
    }
    DimScene();
    return true;
}

void CCompTranslator::DimScene() {
    auto* proxy = BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(kProjectProxyMgrName);
    QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr();
    const BIZHUB::ProjectModel current = proxy ? proxy->GetCurProject() : nullptr;
    if (!current || !comps) return;
    const QString project = current->GetGuid();
    QStringList all;
    comps->GetDescendantCompGuids(project, all, QString());
    QMap<QString, QString> bindings;
    comps->GetBimBindings(project, bindings);
    // The loop runs over the values of the map, not its keys; the children of each are dimmed with
    // the project's own components.
    for (const QString& bimProject : bindings) {
        QStringList children;
        comps->GetChildCompGuids(bimProject, children);
        all += children;
    }
    if (ZKSmartUnigine::IZKUNSceneManager* scene = BIZHUB::FindEngineSceneMgr())
        scene->SetPatchTransparent(true);
    comps->SetCompsColor(kDimmed, all);
    // Comes after the dimming, because the moved components can be among those just dimmed and
    // must get their normal look back.
    comps->SetCompsColor(kNoColour, m_comps);
    comps->ClearCompsColor(m_comps);
    m_dimmed = all;
}

// Needs m_comps and m_datumGuid, so it has to run before ClearFields. A second call finds m_dimmed
// empty and stops before it touches the rest of the scene.
void CCompTranslator::RestoreLook() {
    for (const QString& guid : m_comps)
        if (QORA::UNIGINE::IComp* comp = Comp(guid)) {
            comp->SetPickable(true);
            comp->SetColor(kNoColour);
            comp->ClearColor();
        }
    if (QORA::UNIGINE::IComp* datum = Comp(m_datumGuid)) datum->SetSelected(false);
    if (m_dimmed.isEmpty()) return;
    if (QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr()) comps->ClearCompsColor(m_dimmed);
    if (ZKSmartUnigine::IZKUNSceneManager* scene = BIZHUB::FindEngineSceneMgr())
        scene->SetPatchTransparent(false);
    m_dimmed.clear();
}

void CCompTranslator::End() {
    RestoreLook();
    if (QORA::UNIGINE::IComp* comp = Comp(m_compGuid)) {
        comp->SetPickable(true);
        comp->SetSelected(true);
    }
    Reselect(m_compGuid);
    ClearFields();
}

// Does not restore the look itself. ClearFields leaves m_dimmed alone, so a later RestoreLook
// still clears the dimmed colours but no longer reaches the moved components or the datum.
void CCompTranslator::EndAndShow(const QString& guid) {
    m_compGuid = guid;
    Reselect(guid);
    if (IInfoCard* card = FindInfoCard()) card->showCompCard(guid);
    ClearFields();
}

void CCompTranslator::Commit() {
    // The undo record is built from the start transforms, which End clears.
    PushUndoRecord();
    End();
}

// Only a component from the current list can be the datum; for another guid nothing changes. The
// whole list is dimmed and made unpickable first, then the datum alone is set back and selected.
bool CCompTranslator::SetDatumComp(const QString& guid) {
    if (!BIZHUB::FindCompMgr() || !m_comps.contains(guid)) return false;
    m_datumGuid = guid;
    for (const QString& each : m_comps)
        if (QORA::UNIGINE::IComp* comp = Comp(each)) {
            comp->SetColor(kDimmed);
            comp->SetPickable(false);
        }
    if (QORA::UNIGINE::IComp* datum = Comp(guid)) {
        datum->SetColor(kNoColour);
        datum->ClearColor();
        datum->SetSelected(true);
        datum->SetPickable(true);
    }
    return true;
}

// Records the transforms anew on each call, so after several calls Revert and the undo record go
// back only to the state before the last one.
void CCompTranslator::Transform(const CZKIMTransf& t) {
    RecordStartTransforms();
    if (QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr())
        comps->TransformComps(m_comps, t, false, false);
}

// Records nothing, so Revert returns to what Transform or SetComps recorded last.
void CCompTranslator::TransformAtPoint(const CZKIMPosition& point, const CZKIMTransf& t) {
    if (QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr())
        comps->TransformComps(m_comps, AdjustTransfAtPoint(point, t), false, false);
}

void CCompTranslator::Revert() {
    const bool recorded = !m_startTransfs.empty();
    for (const auto& [guid, transf] : m_startTransfs)
        if (QORA::UNIGINE::IComp* comp = Comp(guid)) comp->SetTransf(transf, false);
    if (recorded)
        if (QORA::ICommandMgr* commands = BIZHUB::FindCommandMgr())
            commands->Exec(QStringLiteral("MOVETOCOMP"), m_compGuid);
    // Emptied so that a second Revert, or an undo record pushed afterwards, does nothing.
    m_startTransfs.clear();
}

void CCompTranslator::TransformOnce(const QString& guid, const CZKIMTransf& t) {
    SetComps(guid);
    // Pushed before the move, but it holds the same transforms either way, since SetComps has just
    // recorded them.
    PushUndoRecord();
    if (QORA::UNIGINE::ICompMgr* comps = BIZHUB::FindCompMgr())
        comps->TransformComps(m_comps, t, false, false);
    m_comps.clear();
    m_startTransfs.clear();
}

void CCompTranslator::SetComps(const QString& guid) {
    m_comps.clear();
    CollectWithMembers(guid, m_comps);
    RecordStartTransforms();
}

// Without recorded transforms no record is pushed, so closing a session in which nothing was
// recorded adds no undo step.
void CCompTranslator::PushUndoRecord() {
    auto* undo = BIZHUB::FindMgr<BIZHUB::IEditorMementoMgr>(kBizUndoRedoMgrName);
    if (!undo || m_startTransfs.empty()) return;
    BIZHUB::CompTransforms transforms;
    for (const auto& [guid, transf] : m_startTransfs) transforms.emplace_back(guid.toStdWString(), transf);
    undo->PushTransform(transforms);
}

void CCompTranslator::RecordStartTransforms() {
    m_startTransfs.clear();
    for (const QString& guid : m_comps)
        if (QORA::UNIGINE::IComp* comp = Comp(guid)) m_startTransfs[guid] = comp->GetTransf();
}

void CCompTranslator::ClearFields() {
    m_compGuid.clear();
    m_comps.clear();
    m_startTransfs.clear();
    m_datumGuid.clear();
}

}  // namespace Terrix
