#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include "plugins/engine/api/INWPropertyInfo.h"

namespace QORA {
namespace UNIGINE {

// Parses catalogue text, a JSON array of groups; false, groups untouched, for
// empty or invalid JSON. An object in place of the array gives no groups;
// values of the wrong type give empty texts, lists or records.
bool ParsePropertyCatalogue(const QString& text, QList<SPropertyGroup>& groups);

// The item data of a group: "sysName", "name", "paramter" (one map per entry:
// "sysName", "name" and its attributes) and "subType" (the sub-groups' data).
QVariantMap PropertyGroupData(const SPropertyGroup& group);

}  // namespace UNIGINE
}  // namespace QORA
