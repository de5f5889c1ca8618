/*
 * Reads a project's property catalogue from its configuration text into a tree of groups and
 * serves it by name lookup, as a live list or as a Qt item model. Load has to run first; until
 * then the lookups work on whatever the list holds.
 */
#include "plugins/engine/comp/CNWPropertyInfo.h"

#include <QStandardItem>
#include <QStandardItemModel>

#include "plugins/engine/api/IServerProjectModel.h"
#include "plugins/engine/comp/PropertyCatalogue.h"

namespace QORA {
namespace UNIGINE {

namespace {

constexpr int kGroupDataRole = Qt::UserRole + 1;

// Depth-first, so a group's subgroups are searched before its next sibling. The pointer leads into
// the list and dies when that changes.
const SPropertyGroup* Find(const QList<SPropertyGroup>& groups, const QString& sysName)
{
    for (const SPropertyGroup& group : groups) {
        if (group.sysName == sysName) return &group;
        if (const SPropertyGroup* found = Find(group.subGroups, sysName)) return found;
    }
    return nullptr;
}

QStandardItem* GroupItem(const SPropertyGroup& group)
{
    auto* item = new QStandardItem;
    item->setData(PropertyGroupData(group), kGroupDataRole);
    for (const SPropertyGroup& sub : group.subGroups) item->appendRow(GroupItem(sub));
    return item;
}

}  // namespace

CNWPropertyInfo::CNWPropertyInfo(IServerProjectModel* owner) : m_owner(owner) {}

void CNWPropertyInfo::Load()
{
    ZKSmartDB::IZKDBProj* project = m_owner ? m_owner->GetProject() : nullptr;
    if (!project) return;
    ParsePropertyCatalogue(QString::fromStdWString(project->GetConfig()), m_groups);
}

QList<SPropertyGroup>* CNWPropertyInfo::GetGroups()
{
    return &m_groups;
}

// On failure out keeps its old value.
bool CNWPropertyInfo::FindGroup(const QString& sysName, SPropertyGroup& out)
{
    const SPropertyGroup* found = Find(m_groups, sysName);
    if (!found) return false;
    out = *found;
    return true;
}

// Replaces the model's contents; fails only for a null model.
bool CNWPropertyInfo::FillModel(QStandardItemModel* model)
{
    if (!model) return false;
    model->clear();
    for (const SPropertyGroup& group : m_groups) model->appendRow(GroupItem(group));
    return true;
}

}  // namespace UNIGINE
}  // namespace QORA
