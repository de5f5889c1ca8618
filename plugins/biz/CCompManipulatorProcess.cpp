/*
 * Moves the selected components while a gizmo is dragged and gathers what undo needs. GetTransform
 * places the gizmo, OnTransforming applies each drag step, and OnTransformEnd hands the transforms
 * saved in m_before to the undo manager and then drops them.
 */
#include "plugins/biz/CCompManipulatorProcess.h"

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/IEditorMementoMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/engine/api/ICompMgr.h"

namespace BIZHUB {

IManipulatorProcess::CZKIMTransf CCompManipulatorProcess::GetTransform(const std::set<std::wstring>& ids) {
    QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr();
    if (!compMgr) return CZKIMTransf();
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    for (const std::wstring& id : ids) compMgr->GetSubtreeBox(QString::fromStdWString(id), box);
    // An empty box has no middle to place the gizmo at, so a default transform is returned.
    if (box.IsEmpty()) return CZKIMTransf();
    return ZKIM::GeometryPrimitiveResource::translate_transf(box.MiddlePt().AsVector());
}

void CCompManipulatorProcess::OnTransforming(bool first, CZKIMTransf delta) {
    const std::shared_ptr<ISceneSelector> selector = FindSceneSelector();
    QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr();
    if (!selector || !compMgr || !FindEngineSceneMgr()) return;
    std::set<std::wstring> ids;
    selector->GetSelectedCompsAndGroups(ids);
    if (ids.empty()) return;
    QStringList guids;
    for (const std::wstring& id : ids) guids.append(QString::fromStdWString(id));
    // This must stay ahead of TransformComps, which changes the transforms saved here. Ids without
    // a component are left out of the saved list.
    if (first) {
        m_before.clear();
        for (const QString& guid : guids)
            if (QORA::UNIGINE::IComp* comp = compMgr->GetComp(guid)) m_before.emplace_back(guid.toStdWString(), comp->GetTransf());
    }
    compMgr->TransformComps(guids, delta, first, true);
}

void CCompManipulatorProcess::OnTransformEnd(CZKIMTransf /*delta*/) {
    auto* undo = FindMgr<IEditorMementoMgr>(kUndoRedoMgrName);
    if (undo && !m_before.empty()) undo->PushTransform(m_before);
    // Cleared even when nothing was pushed, so the next drag cannot record old transforms.
    m_before.clear();
}

bool CCompManipulatorProcess::CanManipulate() {
    // Without a scene manager or a selector nothing speaks against manipulation, so the answer is
    // true.
    if (!FindBizSceneMgr()) return true;
    const std::shared_ptr<ISceneSelector> selector = FindSceneSelector();
    if (!selector) return true;
    return !selector->HasModelComp() && !selector->HasTileComp();
}

}  // namespace BIZHUB
