/*
 * Turns catalogue JSON into nested groups, and groups into variant maps for use as item data.
 * ParseGroups and ParseGroup call each other down the sub-group levels, with ParseItem reading the
 * entries; a key that has no field of its own is kept as a text attribute. PropertyGroupData
 * recurses over the finished groups in the same way, but passes on the attributes of entries only,
 * not those of groups.
 */
#include "plugins/engine/comp/PropertyCatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>

#include "plugins/engine/api/PropertyKeys.h"

namespace QORA {
namespace UNIGINE {

namespace {

// Values that are not strings become empty text: {"sysName": "a", "width": 5} gives the sysName
// "a" and an attribute "width" holding "".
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
    // An element that is not an object still adds a group, an empty one, so the list is as long as
    // the array.
    for (const QJsonValue& value : array) groups.append(ParseGroup(value.toObject()));
    return groups;
}

QVariantMap ItemData(const SPropertyItem& item)
{
    QVariantMap data;
    data.insert(PropertyKeys::sysName, item.sysName);
    data.insert(PropertyKeys::name, item.name);
    // Attributes go in last and would replace an equal key, but ParseItem never files a sysName or
    // name among them.
    for (auto it = item.attributes.begin(); it != item.attributes.end(); ++it) data.insert(it.key(), it.value());
    return data;
}

}  // namespace

bool ParsePropertyCatalogue(const QString& text, QList<SPropertyGroup>& groups)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isNull()) return false;
    // Assigned, not appended, so a second parse replaces the groups of the first; the text "[]"
    // empties the list and still counts as success.
    groups = ParseGroups(document.array());
    return true;
}

QVariantMap PropertyGroupData(const SPropertyGroup& group)
{
    QVariantList params;
    for (const SPropertyItem& item : group.params) params.append(ItemData(item));
    QVariantList subGroups;
    for (const SPropertyGroup& sub : group.subGroups) subGroups.append(PropertyGroupData(sub));
    QVariantMap data;
    data.insert(PropertyKeys::sysName, group.sysName);
    data.insert(PropertyKeys::name, group.name);
    // Both lists are set even when empty, so a reader finds the same four keys in each group's
    // map.
    data.insert(PropertyKeys::paramter, params);
    data.insert(PropertyKeys::subType, subGroups);
    return data;
}

}  // namespace UNIGINE
}  // namespace QORA
