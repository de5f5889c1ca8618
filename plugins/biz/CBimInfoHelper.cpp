/*
 * Gives names of disciplines, categories and subcategories a sort position taken from a JSON
 * configuration, and holds small parsing helpers for numbers and floors. Loading walks the
 * document once per index and numbers the names in the order they appear. One index is keyed by
 * discipline kind, the other by the name of an MEP discipline. The comparisons look up two
 * positions and compare them, so before loading they find no order between names.
 */
#include "plugins/biz/CBimInfoHelper.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardItemModel>

#include "framework/kernel/IBizMgr.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/IBizUtil.h"
#include "plugins/biz/IFloorInfoMgr.h"
#include "plugins/biz/QuantityTypes.h"

namespace BIZHUB {

namespace {

// Lies above the positions handed out, which start at 1001, so names missing from the
// configuration sort behind the listed ones.
constexpr int kUnlisted = 100000;
constexpr int kNoTable = -1;
// Stands in for text that is no number: it sorts behind smaller numbers, and two such texts count
// as equal.
constexpr double kNotANumber = 1000000;
constexpr int kFirstIndex = 1000;
// Ranges of floors wider than this give their two ends only.
constexpr int kMaxFloorRange = 1000;

// Used twice: GetDisciplineKind maps these names to kind 3, and LoadMepSortIndex gives each one
// found an index of its own.
const QStringList kMepDisciplines{QStringLiteral("给排水"), QStringLiteral("电气"), QStringLiteral("暖通"),
                                  QStringLiteral("消防"), QStringLiteral("弱电")};

// The categories of one element of the configuration.
QList<StDalei> Categories(const QJsonObject& element) {
    QList<StDalei> categories;
    // A missing or mistyped list turns into an empty array, so such an element simply has no
    // categories.
    const QJsonValue list = element.value(QStringLiteral("dalei"));
    for (const QJsonValue& entry : list.toArray()) {
        const QJsonObject category = entry.toObject();
        StDalei record{category.value(QStringLiteral("name")).toString(), {}};
        for (const QJsonValue& sub : category.value(QStringLiteral("xiaolei")).toArray())
            record.subCategories.append(sub.toString());
        categories.append(record);
    }
    return categories;
}

// Fills levels 1 and 2 of the index from the categories.
void IndexCategories(const QList<StDalei>& categories, QMap<int, QMap<QString, int>>& levels, int& counter) {
    // One counter runs through both levels. After a discipline at 1001, a category gets 1002, its
    // two subcategories 1003 and 1004, and the next category 1005. A name that occurs again takes
    // the later position, and a category without a name is skipped with its subcategories.
    for (const StDalei& category : categories) {
        if (category.name.isEmpty()) continue;
        levels[1][category.name] = ++counter;
        for (const QString& sub : category.subCategories)
            if (!sub.isEmpty()) levels[2][sub] = ++counter;
    }
}

int IndexOf(const QMap<QString, int>& names, const QString& name) {
    return names.value(name, kUnlisted);
}

double NumberOf(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : kNotANumber;
}

// Text that is not a whole number, such as "B1", counts as 0; SplitFloorNames relies on this for
// its range ends.
int IntegerOf(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

}  // namespace

void CBimInfoHelper::LoadSortConfig() {
    auto* biz = FindMgr<IBizMgr>(kBizMgrName);
    IBizUtil* util = biz ? biz->GetBizUtil() : nullptr;
    if (!util) return;
    const QJsonDocument config = util->ReadJsonFile(QCoreApplication::applicationDirPath() + "/ProductSort.config");
    // Each loader returns at once when its index has entries, so calling again does not renumber
    // anything. An index that stayed empty, as from a document without an array, gets another
    // chance.
    LoadSortIndex(config);
    LoadMepSortIndex(config);
}

void CBimInfoHelper::LoadSortIndex(const QJsonDocument& config) {
    if (!m_sortIndex.isEmpty()) return;
    int counter = kFirstIndex;
    for (const QJsonValue& entry : config.array()) {
        if (!entry.isObject()) continue;
        const QJsonObject element = entry.toObject();
        // Going through QVariant also turns a numeric value into text, where QJsonValue::toString
        // would give an empty string.
        const QString discipline = element.value(QStringLiteral("zhuanye")).toVariant().toString();
        if (discipline.isEmpty()) continue;
        // Disciplines of the same kind share one index: the MEP names all land under 3 and unknown
        // names under 0. Their equal category names overwrite each other, which the index by
        // discipline name avoids.
        LevelIndex& levels = m_sortIndex[GetDisciplineKind(discipline)];
        levels[0][discipline] = ++counter;
        IndexCategories(Categories(element), levels, counter);
    }
}

void CBimInfoHelper::LoadMepSortIndex(const QJsonDocument& config) {
    if (!m_mepSortIndex.isEmpty()) return;
    int counter = kFirstIndex;
    for (const QJsonValue& entry : config.array()) {
        if (!entry.isObject()) continue;
        const QJsonObject element = entry.toObject();
        const QString discipline = element.value(QStringLiteral("zhuanye")).toVariant().toString();
        if (!kMepDisciplines.contains(discipline)) continue;
        LevelIndex& levels = m_mepSortIndex[discipline];
        // The subscript inserts an empty map, so both levels exist even for a discipline that
        // lists no categories.
        levels[1];
        levels[2];
        IndexCategories(Categories(element), levels, counter);
    }
}

// Levels are 0 discipline, 1 category and 2 subcategory. The result is -1 when the kind or level
// has no table, 100000 when the table lacks the name, and otherwise its position.
int CBimInfoHelper::GetSortIndex(int kind, int level, const QString& name) {
    const auto levels = m_sortIndex.constFind(kind);
    if (levels == m_sortIndex.constEnd()) return kNoTable;
    const auto names = levels->constFind(level);
    return names == levels->constEnd() ? kNoTable : IndexOf(*names, name);
}

namespace {

// A strict less-than, fit for sorting: equal positions, two unlisted names or a missing level all
// give false.
bool LessIn(const QMap<int, QMap<QString, int>>* levels, int level, const QString& a, const QString& b) {
    if (!levels || !levels->contains(level)) return false;
    const QMap<QString, int>& names = (*levels)[level];
    return IndexOf(names, a) < IndexOf(names, b);
}

}  // namespace

bool CBimInfoHelper::LessDiscipline(int kind, const QString& a, const QString& b) {
    // Tests contains before using the subscript, which would insert an empty entry for an unknown
    // kind. m_sortIndex would then no longer be empty, and LoadSortIndex would refuse to fill it.
    return LessIn(m_sortIndex.contains(kind) ? &m_sortIndex[kind] : nullptr, 0, a, b);
}

bool CBimInfoHelper::LessCategory(int kind, const QString& a, const QString& b) {
    return LessIn(m_sortIndex.contains(kind) ? &m_sortIndex[kind] : nullptr, 1, a, b);
}

bool CBimInfoHelper::LessSubCategory(int kind, const QString& a, const QString& b) {
    return LessIn(m_sortIndex.contains(kind) ? &m_sortIndex[kind] : nullptr, 2, a, b);
}

bool CBimInfoHelper::LessMepCategory(const QString& discipline, const QString& a, const QString& b) {
    return LessIn(m_mepSortIndex.contains(discipline) ? &m_mepSortIndex[discipline] : nullptr, 1, a, b);
}

bool CBimInfoHelper::LessMepSubCategory(const QString& discipline, const QString& a, const QString& b) {
    return LessIn(m_mepSortIndex.contains(discipline) ? &m_mepSortIndex[discipline] : nullptr, 2, a, b);
}

bool CBimInfoHelper::IsQuantityType(const QString& discipline, const QString& category, const QString& subCategory,
                                    const QString& quantityType) {
    return GetQuantityType(discipline, category, subCategory) == quantityType;
}

// Chinese names must match exactly, Latin ones in any case, so "Revit" and "REVIT" both give 4. An
// unknown name gives 0.
int CBimInfoHelper::GetDisciplineKind(const QString& name) {
    const QString lower = name.toLower();
    if (name == QStringLiteral("土建")) return 1;
    if (name == QStringLiteral("钢筋")) return 2;
    if (lower == QStringLiteral("revit")) return 4;
    if (lower == QStringLiteral("tekla")) return 6;
    if (name.compare(QStringLiteral("civil3D"), Qt::CaseInsensitive) == 0) return 7;
    if (name == QStringLiteral("场布预算") || name == QStringLiteral("场布")) return 11;
    if (lower == QStringLiteral("bentley")) return 8;
    if (lower == QStringLiteral("rhino")) return 9;
    if (lower == QStringLiteral("ifc")) return 10;
    if (name == QStringLiteral("安装") || kMepDisciplines.contains(name)) return 3;
    return 0;
}

int CBimInfoHelper::GetCodeKind(const QString& code) {
    return code == QStringLiteral("SLSG") ? 2 : 1;
}

// The exact text "0" comes first, even before negative numbers; "0.0" is not that text and is
// ordered by its value.
bool CBimInfoHelper::LessNumber(const QString& a, const QString& b) {
    const QString zero = QStringLiteral("0");
    if (a == zero && b != zero) return true;
    if (b == zero) return false;
    return NumberOf(a) < NumberOf(b);
}

// The first separator in the order of the candidates wins, wherever it stands in the text. Commas
// mean a range: "3,6" gives 3, 4, 5, 6, while "3/6" gives just 3 and 6. Text without a separator
// is appended to what names already holds; otherwise names is replaced.
void CBimInfoHelper::SplitFloorNames(const QString& text, QVector<QString>& names) {
    QString separator;
    for (const QString& candidate : {QStringLiteral(","), QStringLiteral("，"), QStringLiteral("/"), QStringLiteral("层")})
        if (text.contains(candidate)) {
            separator = candidate;
            break;
        }
    if (separator.isEmpty()) {
        names.append(text);
        return;
    }
    names.clear();
    const QStringList parts = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    const bool range = separator == QStringLiteral(",") || separator == QStringLiteral("，");
    if (!range || parts.size() < 2) {
        names = parts.toVector();
        return;
    }
    // Only the outer parts set the range, so "2,5,9" runs from 2 to 9. The ends keep their own
    // text: "B1,3" gives B1, 1, 2, 3.
    const int first = IntegerOf(parts.first()), last = IntegerOf(parts.last());
    names.append(parts.first());
    // Computed in 64 bits, as the difference of two ints may overflow. "1,1002" has 1000 floors
    // between and is filled in; "1,1003" has 1001 and keeps its ends.
    if (qint64(last) - first - 1 <= kMaxFloorRange)
        for (int floor = first + 1; floor < last; ++floor) names.append(QString::number(floor));
    names.append(parts.last());
}

void CBimInfoHelper::GetFloorItems(QList<QStandardItem*>& items) {
    if (auto* floors = FindMgr<FLOORINFO::IFloorInfoMgr>(kFloorInfoMgrName)) floors->GetFloorTreeItems(items);
}

void CBimInfoHelper::AppendFloorRow(QStandardItemModel* model) {
    if (!model) return;
    QList<QStandardItem*> items;
    GetFloorItems(items);
    // The model takes ownership of the items. Returning early on a null model avoids creating
    // items that nobody would own.
    if (!items.isEmpty()) model->appendRow(items);
}

}  // namespace BIZHUB
