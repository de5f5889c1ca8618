/*
 * Answers questions about component folders and groups and applies changes through their subtrees.
 * Nesting is read from a folder's comma-separated member list, except in OuterGroupOfItem, which
 * climbs the tree items. A folder with a non-empty type counts as a group. The deep functions
 * start with an empty set of seen GUIDs and pass it down a recursive helper, so that a component
 * listed twice, or a list that leads back to itself, is handled once.
 */
#include "plugins/editor/comptree/GroupFunctions.h"

#include <QSet>
#include <QStandardItem>

#include "core/db/base/IZKDBProj.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"

namespace Terrix {

using QORA::UNIGINE::IComp;

namespace {

void SetGroupIdOnce(const QString& guid, const QString& groupId, QSet<QString>& seen) {
    if (seen.contains(guid)) return;
    seen.insert(guid);
    IComp* comp = CompOf(guid);
    if (!comp) return;
    comp->SetGroupId(groupId, true);
    if (comp->IsFolder())
        for (const QString& member : MembersOf(comp)) SetGroupIdOnce(member, groupId, seen);
}

void ClearGroupIdOnce(const QString& guid, QSet<QString>& seen) {
    IComp* comp = CompOf(guid);
    if (!comp || seen.contains(guid)) return;
    // A group keeps its own subtree together: its GUID becomes the group ID of itself and
    // everything below. Clearing a plain folder that holds group G therefore leaves G and its
    // members with G's GUID, while the folder's loose members end up with none.
    if (IsGroupComp(guid)) {
        SetGroupIdOnce(guid, guid, seen);
        return;
    }
    seen.insert(guid);
    comp->SetGroupId(QString(), true);
    if (comp->IsFolder())
        for (const QString& member : MembersOf(comp)) ClearGroupIdOnce(member, seen);
}

void CollectOnce(const QString& guid, QStringList& out, QSet<QString>& seen) {
    IComp* comp = CompOf(guid);
    if (!comp || seen.contains(guid)) return;
    seen.insert(guid);
    // Members go in before their folder, so a folder F with A and B yields A, B, F.
    if (comp->IsFolder())
        for (const QString& member : MembersOf(comp)) CollectOnce(member, out, seen);
    out.append(guid);
}

void DeleteSubProjectsOnce(const QString& guid, QSet<QString>& seen) {
    IComp* comp = CompOf(guid);
    if (!comp || seen.contains(guid)) return;
    seen.insert(guid);
    if (comp->IsFolder())
        for (const QString& member : MembersOf(comp)) DeleteSubProjectsOnce(member, seen);
    const QString subProject = comp->GetSubProjGuid();
    if (subProject.isEmpty()) return;
    // The sub-project is only handed over here, but the component forgets it at once, even without
    // the link.
    if (const auto& defer = EditorLinks().deferSubProjectClose) defer(subProject);
    comp->SetSubProjGuid(QString(), true);
}

}  // namespace

IComp* CompOf(const QString& guid) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    return comps && !guid.isEmpty() ? comps->GetComp(guid) : nullptr;
}

QStringList MembersOf(IComp* comp) {
    if (!comp) return {};
    // Skipping empty parts turns an empty parameter into an empty list instead of one blank GUID.
    return comp->GetParam(CompParam::kChildren).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

bool IsGroupComp(const QString& guid) {
    IComp* comp = CompOf(guid);
    return comp && comp->IsFolder() && !comp->GetType().isEmpty();
}

bool IsOuterGroupHead(IComp* comp) {
    if (!comp || !comp->IsFolder() || comp->GetType().isEmpty()) return false;
    // A group ID naming another component means that this group lies inside a larger one.
    const QString groupId = comp->GetGroupId();
    return groupId.isEmpty() || groupId == comp->GetGuid();
}

bool IsOuterGroup(const QString& guid) { return IsOuterGroupHead(CompOf(guid)); }

bool IsStandaloneComp(const QString& guid) {
    IComp* comp = CompOf(guid);
    if (!comp) return false;
    // Asked before the folder test, which would turn down a group head that is itself a folder.
    if (comp->IsGroupHead()) return true;
    if (comp->IsFolder()) return false;
    return comp->GetGroupId().isEmpty() && !comp->IsCoverComp();
}

void CollectCompWithChildren(const QString& guid, QStringList& out) {
    QSet<QString> seen;
    CollectOnce(guid, out, seen);
}

bool HasSubProjects(const QString& guid) {
    QStringList all;
    CollectCompWithChildren(guid, all);
    // CollectOnce lists only GUIDs whose component was found, so CompOf is used without a null
    // check.
    for (const QString& each : all)
        if (!CompOf(each)->GetSubProjGuid().isEmpty()) return true;
    return false;
}

QString OuterGroupOfItem(QStandardItem* item) {
    if (CurrentProjectGuid().isEmpty()) return {};
    QString outer;
    // The climb goes on to the top, and each group met replaces the last, so the outermost one
    // wins.
    for (QStandardItem* at = item; at; at = at->parent()) {
        const QString guid = GetItemMapValue(at, ItemKey::kGuid);
        if (IsGroupComp(guid)) outer = guid;
    }
    return outer;
}

void SetGroupIdDeep(const QString& guid, const QString& groupId) {
    // An empty group ID is ignored; ClearGroupIdDeep is the way to remove one.
    if (guid.isEmpty() || groupId.isEmpty()) return;
    QSet<QString> seen;
    SetGroupIdOnce(guid, groupId, seen);
}

void ClearGroupIdDeep(const QString& guid) {
    QSet<QString> seen;
    ClearGroupIdOnce(guid, seen);
}

void DeleteSubProjectsDeep(const QString& guid) {
    QSet<QString> seen;
    DeleteSubProjectsOnce(guid, seen);
}

// Returns true when the component had a sub-project, whichever way it is closed. Without unlink
// the component keeps its reference.
bool CloseSubProject(const QString& guid, bool unlink, bool defer) {
    IComp* comp = CompOf(guid);
    const QString subProject = comp ? comp->GetSubProjGuid() : QString();
    if (subProject.isEmpty()) return false;
    if (defer) {
        if (const auto& hand = EditorLinks().deferSubProjectClose) hand(subProject);
    } else if (QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr()) {
        projects->CloseProject(subProject, true);
    }
    if (!unlink) return true;
    QList<IComp*> unlinked{comp};
    // Members of a simplify-mode component are unlinked too, though only the component's own
    // sub-project is closed.
    if (comp->IsSimplifyMode())
        for (const QString& member : MembersOf(comp))
            if (IComp* each = CompOf(member)) unlinked.append(each);
    for (IComp* each : unlinked) {
        each->SetSubProjGuid(QString(), true);
        each->SetBimProjectIds({});
    }
    return true;
}

void SyncSubProjectName(const QString& guid) {
    IComp* comp = CompOf(guid);
    if (!comp) return;
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> model = FindProjectModel(comp->GetSubProjGuid());
    ZKSmartDB::IZKDBProj* project = model ? model->GetProject() : nullptr;
    if (project) project->SetName(comp->GetName().toStdWString());
}

}  // namespace Terrix
