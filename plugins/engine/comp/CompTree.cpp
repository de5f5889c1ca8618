/*
 * Walks a database component and its descendants depth first. WalkCompTree deals with the start
 * itself; below it, WalkChildren splits a children text and Walk visits each child and hands that
 * child's own list back to WalkChildren. One visited set is passed through the whole recursion.
 */
#include "plugins/engine/comp/CompTree.h"

#include <QString>

#include <string>
#include <unordered_set>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "plugins/engine/comp/CompGuids.h"

namespace QORA {
namespace UNIGINE {

namespace {

using Visit = std::function<void(ZKSmartDB::IZKDBComp*)>;

std::wstring ChildrenOf(ZKSmartDB::IZKDBComp* comp)
{
    static const std::wstring key = kChildrenParam.toStdWString();
    return comp->GetParam(key);
}

void Walk(ZKSmartDB::IZKDBComp* comp, const Visit& fn, std::unordered_set<ZKSmartDB::IZKDBComp*>& visited);

void WalkChildren(ZKSmartDB::IZKDBComp* comp, const std::wstring& children, const Visit& fn,
                  std::unordered_set<ZKSmartDB::IZKDBComp*>& visited)
{
    if (children.empty()) return;
    // The manager is taken from comp's own project; without a project or manager the children
    // cannot be resolved and the branch ends here.
    ZKSmartDB::IZKDBProj* project = comp->GetProj();
    ZKSmartDB::IZKDBProjMgr* mgr = project ? project->GetProjMgr() : nullptr;
    if (!mgr) return;
    for (const QString& part : SplitChildren(QString::fromStdWString(children)))
        if (!part.isEmpty()) Walk(mgr->GetComp(GuidOf(part)), fn, visited);
}

void Walk(ZKSmartDB::IZKDBComp* comp, const Visit& fn, std::unordered_set<ZKSmartDB::IZKDBComp*>& visited)
{
    // If S lists "A" and A lists "S,B", the calls are S, A, B.
    if (!comp || !visited.insert(comp).second) return;
    fn(comp);
    WalkChildren(comp, ChildrenOf(comp), fn, visited);
}

}  // namespace

void WalkCompTree(ZKSmartDB::IZKDBComp* start, const Visit& fn)
{
    if (!start) return;
    fn(start);
    // A component without children (most are) is walked without a visited set.
    const std::wstring children = ChildrenOf(start);
    if (children.empty()) return;
    // The start has had its call already, so it is entered at once.
    std::unordered_set<ZKSmartDB::IZKDBComp*> visited{start};
    WalkChildren(start, children, fn, visited);
}

}  // namespace UNIGINE
}  // namespace QORA
