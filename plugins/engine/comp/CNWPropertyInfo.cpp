#include "plugins/engine/comp/CNWPropertyInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QVariantList>
#include <QVariantMap>

#include "plugins/engine/api/IServerProjectModel.h"
#include "plugins/engine/api/PropertyKeys.h"

namespace QORA {
namespace UNIGINE {

namespace {

constexpr int kGroupDataRole = Qt::UserRole + 1;

SPropertyItem ParseItem(const QJsonObject& object)
{
    SPropertyItem item;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == PropertyKeys::sysName)
            item.sysName = it.value().toString();
        else if (it.key() == PropertyKeys::name)
            item.name = it.value().toString();
        else
            item.attributes.insert(it.key(), it.value().toString());
    }
    return item;
}

QList<SPropertyGroup> ParseGroups(const QJsonArray& array);

SPropertyGroup ParseGroup(const QJsonObject& object)
{
    SPropertyGroup group;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString& key = it.key();
        if (key == PropertyKeys::paramter) {
            const QJsonArray items = it.value().toArray();
            group.params.clear();
            group.params.reserve(items.size());
            for (const QJsonValue& item : items) group.params.append(ParseItem(item.toObject()));
        } else if (key == PropertyKeys::sysName) {
            group.sysName = it.value().toString();
        } else if (key == PropertyKeys::name) {
            group.name = it.value().toString();
        } else if (key == PropertyKeys::subType) {
            group.subGroups = ParseGroups(it.value().toArray());
        } else {
            group.attributes.insert(key, it.value().toString());
        }
    }
    return group;
}

QList<SPropertyGroup> ParseGroups(const QJsonArray& array)
{
    QList<SPropertyGroup> groups;
    groups.reserve(array.size());
    for (const QJsonValue& value : array) groups.append(ParseGroup(value.toObject()));
    return groups;
}

const SPropertyGroup* Find(const QList<SPropertyGroup>& groups, const QString& sysName)
{
    for (const SPropertyGroup& group : groups) {
        if (group.sysName == sysName) return &group;
        if (const SPropertyGroup* found = Find(group.subGroups, sysName)) return found;
    }
    return nullptr;
}

QVariantMap ItemData(const SPropertyItem& item)
{
    QVariantMap data;
    data.insert(PropertyKeys::sysName, item.sysName);
    data.insert(PropertyKeys::name, item.name);
    for (auto it = item.attributes.begin(); it != item.attributes.end(); ++it) data.insert(it.key(), it.value());
    return data;
}

QVariantMap GroupData(const SPropertyGroup& group)
{
    QVariantList params;
    for (const SPropertyItem& item : group.params) params.append(ItemData(item));
    QVariantList subGroups;
    for (const SPropertyGroup& sub : group.subGroups) subGroups.append(GroupData(sub));
    QVariantMap data;
    data.insert(PropertyKeys::sysName, group.sysName);
    data.insert(PropertyKeys::name, group.name);
    data.insert(PropertyKeys::paramter, params);
    data.insert(PropertyKeys::subType, subGroups);
    return data;
}

QStandardItem* GroupItem(const SPropertyGroup& group)
{
    auto* item = new QStandardItem;
    item->setData(GroupData(group), kGroupDataRole);
    for (const SPropertyGroup& sub : group.subGroups) item->appendRow(GroupItem(sub));
    return item;
}

}  // namespace

CNWPropertyInfo::CNWPropertyInfo(IServerProjectModel* owner) : m_owner(owner) {}

void CNWPropertyInfo::Load()
{
    ZKSmartDB::IZKDBProj* project = m_owner ? m_owner->GetProject() : nullptr;
    if (!project) return;
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromStdWString(project->GetConfig()).toUtf8());
    if (document.isNull()) return;
    m_groups = ParseGroups(document.array());
}

QList<SPropertyGroup>* CNWPropertyInfo::GetGroups()
{
    return &m_groups;
}

bool CNWPropertyInfo::FindGroup(const QString& sysName, SPropertyGroup& out)
{
    const SPropertyGroup* found = Find(m_groups, sysName);
    if (!found) return false;
    out = *found;
    return true;
}

bool CNWPropertyInfo::FillModel(QStandardItemModel* model)
{
    if (!model) return false;
    model->clear();
    for (const SPropertyGroup& group : m_groups) model->appendRow(GroupItem(group));
    return true;
}

}  // namespace UNIGINE
}  // namespace QORA
