#pragma once

// The category tree of one model (real floor -> specialty -> main type -> sub
// type -> component GUIDs) and its cache file.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace BIZHUB {
namespace FLOORINFO {

using SubTypeMap = QMap<QString, QStringList>;
using MainTypeMap = QMap<QString, SubTypeMap>;
using SpecialtyMap = QMap<QString, MainTypeMap>;
using CategoryTree = QMap<QString, SpecialtyMap>;

// The file of the model in the folder: 32 lower-case hex digits of the MD5 of its GUID, ".json".
QString CacheFilePath(const QString& folder, const QString& modelGuid);
QByteArray WriteCategoryTree(const CategoryTree& tree);
// False, tree empty, for text that is no JSON array of the cache's objects;
// without comps the lists stay empty.
bool ReadCategoryTree(const QByteArray& text, bool withComps, CategoryTree& tree);

}  // namespace FLOORINFO
}  // namespace BIZHUB
