#include "plugins/engine/comp/CompTree.h"

#include <QString>

#include <unordered_set>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "plugins/engine/comp/CompGuids.h"

namespace QORA {
namespace UNIGINE {

namespace {

void Walk(ZKSmartDB::IZKDBComp* comp, const std::function<void(ZKSmartDB::IZKDBComp*)>& fn,
          std::unordered_set<ZKSmartDB::IZKDBComp*>& visited)
{
    if (!comp || !visited.insert(comp).second) return;
    fn(comp);
    const QString children = QString::fromStdWString(comp->GetParam(kChildrenParam.toStdWString()));
    if (children.isEmpty()) return;
    ZKSmartDB::IZKDBProj* project = comp->GetProj();
    ZKSmartDB::IZKDBProjMgr* mgr = project ? project->GetProjMgr() : nullptr;
    if (!mgr) return;
    for (const QString& part : SplitChildren(children))
        if (!part.isEmpty()) Walk(mgr->GetComp(GuidOf(part)), fn, visited);
}

}  // namespace

void WalkCompTree(ZKSmartDB::IZKDBComp* start, const std::function<void(ZKSmartDB::IZKDBComp*)>& fn)
{
    std::unordered_set<ZKSmartDB::IZKDBComp*> visited;
    Walk(start, fn, visited);
}

}  // namespace UNIGINE
}  // namespace QORA
