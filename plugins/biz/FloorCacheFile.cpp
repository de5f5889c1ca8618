/*
 * Turns the category tree into indented JSON and back, and names the file it is kept in. Writing
 * and reading mirror each other over four nested levels, with Level and ReadLevel doing the same
 * work at each depth and a lambda handling what lies below. No file is opened here; callers move
 * the bytes.
 */
#include "plugins/biz/FloorCacheFile.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace BIZHUB {
namespace FLOORINFO {

namespace {

// These keys are the file format. Since a missing name is accepted as empty, a renamed key would
// make existing files read as nameless entries instead of failing.
const QString kFloorKey = QStringLiteral("floorName");
const QString kSpecialtyKey = QStringLiteral("zhuanye");
const QString kMainTypeKey = QStringLiteral("dalei");
const QString kSubTypeKey = QStringLiteral("xiaolei");
const QString kChildrenKey = QStringLiteral("childs");
const QString kCompsKey = QStringLiteral("comps");

// One object per key: its name under nameKey, what lies below from below().
template <class Map, class Below>
QJsonArray Level(const Map& map, const QString& nameKey, Below below) {
    QJsonArray level;
    for (auto entry = map.constBegin(); entry != map.constEnd(); ++entry) {
        QJsonObject object{{nameKey, entry.key()}};
        below(object, entry.value());
        level.append(object);
    }
    return level;
}

// Every element of a level must be an object whose name, when present, is a string.
bool ReadLevel(const QJsonValue& value, const QString& nameKey,
               const std::function<bool(const QJsonObject&, const QString&)>& below) {
    // A missing level counts as an empty one; any other value that is no array fails the whole
    // read.
    if (!value.isArray() && !value.isUndefined()) return false;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject()) return false;
        const QJsonObject object = element.toObject();
        const QJsonValue name = object.value(nameKey);
        if (!name.isString() && !name.isUndefined()) return false;
        if (!below(object, name.toString())) return false;
    }
    return true;
}

}  // namespace

// The name is appended directly, so the folder must end with a separator: "cache" would give a
// file beside that folder, not in it. Hashing makes a name of fixed length whatever characters the
// GUID holds.
QString CacheFilePath(const QString& folder, const QString& modelGuid) {
    const QByteArray digest = QCryptographicHash::hash(modelGuid.toUtf8(), QCryptographicHash::Md5).toHex();
    return folder + QString::fromLatin1(digest) + ".json";
}

QByteArray WriteCategoryTree(const CategoryTree& tree) {
    const QJsonArray floors = Level(tree, kFloorKey, [](QJsonObject& floor, const SpecialtyMap& specialties) {
        floor.insert(kChildrenKey, Level(specialties, kSpecialtyKey, [](QJsonObject& specialty, const MainTypeMap& mains) {
            specialty.insert(kChildrenKey, Level(mains, kMainTypeKey, [](QJsonObject& main, const SubTypeMap& subs) {
                main.insert(kChildrenKey, Level(subs, kSubTypeKey, [](QJsonObject& sub, const QStringList& comps) {
                    // The GUIDs become one text, "a" and "b" giving "a,b", so a GUID must not
                    // contain a comma.
                    sub.insert(kCompsKey, comps.join(','));
                }));
            }));
        }));
    });
    return QJsonDocument(floors).toJson(QJsonDocument::Indented);
}

bool ReadCategoryTree(const QByteArray& text, bool withComps, CategoryTree& tree) {
    tree.clear();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return false;
    // Filled apart from the caller's tree, so a fault found halfway leaves that one empty rather
    // than partly read.
    CategoryTree read;
    const bool ok = ReadLevel(document.array(), kFloorKey, [&](const QJsonObject& floor, const QString& floorName) {
        SpecialtyMap specialties;
        const bool floorOk = ReadLevel(floor.value(kChildrenKey), kSpecialtyKey,
                                       [&](const QJsonObject& specialty, const QString& specialtyName) {
            MainTypeMap mains;
            const bool specialtyOk = ReadLevel(specialty.value(kChildrenKey), kMainTypeKey,
                                               [&](const QJsonObject& main, const QString& mainName) {
                SubTypeMap subs;
                const bool mainOk = ReadLevel(main.value(kChildrenKey), kSubTypeKey,
                                              [&](const QJsonObject& sub, const QString& subName) {
                    const QJsonValue comps = sub.value(kCompsKey);
                    if (!comps.isString() && !comps.isUndefined()) return false;
                    // Indexing creates the entry even without comps, so the names are complete
                    // while the lists stay empty.
                    QStringList& list = subs[subName];
                    // Empty parts keep their places: "a,,b" gives three entries.
                    if (withComps) list.append(comps.toString().split(',', Qt::KeepEmptyParts, Qt::CaseSensitive));
                    return true;
                });
                // An assignment: of two main types with the same name the later one stands,
                // whereas repeated sub types add to one list. Storing before the failure is passed
                // up does no harm, as the whole read is then dropped.
                mains[mainName] = subs;
                return mainOk;
            });
            specialties[specialtyName] = mains;
            return specialtyOk;
        });
        read[floorName] = specialties;
        return floorOk;
    });
    if (ok) tree = read;
    return ok;
}

}  // namespace FLOORINFO
}  // namespace BIZHUB
