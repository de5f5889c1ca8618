/*
 * Answers in which quantity type an MEP category or sub-category is measured, from a fixed table
 * with one entry per discipline. An entry holds two maps: one for whole categories, one for the
 * sub-categories that are measured differently or whose category has no row. The lookup tries the
 * sub-category first and then falls back on the category, so a sub-category measured like its
 * category needs no row. The table is filled once and is only read afterwards.
 */
#include "plugins/biz/QuantityTypes.h"

#include <QMap>

namespace BIZHUB {

namespace {

// Both maps match by exact, case-sensitive text, so a stray space or another spelling in a name
// counts as not listed.
struct SQuantityTypeMaps {
    QMap<QString, QString> categories;
    // "category\sub-category".
    QMap<QString, QString> subCategories;
};

using Rows = std::initializer_list<std::pair<const char*, const char*>>;

// The rows are narrow literals decoded as UTF-8, so this source must be compiled with UTF-8
// literals or no Chinese name would match. A key repeated within one list keeps its last value,
// because insert replaces.
SQuantityTypeMaps Maps(Rows categories, Rows subCategories) {
    SQuantityTypeMaps maps;
    for (const auto& row : categories) maps.categories.insert(QString::fromUtf8(row.first), QString::fromUtf8(row.second));
    for (const auto& row : subCategories)
        maps.subCategories.insert(QString::fromUtf8(row.first), QString::fromUtf8(row.second));
    return maps;
}

// Runs as a static initialiser through quantityTypes, so GetQuantityType must not be called from a
// static initialiser of another source file, where the order is not fixed. The BIM支架 rows are
// repeated in each discipline because a lookup never crosses from one discipline to another.
QMap<QString, SQuantityTypeMaps> BuildQuantityTypeTable() {
    QMap<QString, SQuantityTypeMaps> table;
    table.insert(QStringLiteral("给排水"),
                 Maps({{"管道", "管道长度"}, {"附件", "构件数量"}, {"卫生器具", "构件数量"}, {"设备", "构件数量"},
                       {"阀门法兰", "构件数量"}, {"零星构件", "构件数量"}, {"BIM支架", "构件重量"},
                       {"BIM附件", "构件数量"}, {"其它项目", "工程量"}},
                      {{"阀门法兰\\法兰", "法兰数量"}, {"零星构件\\管道沟槽", "沟槽长度"}, {"BIM支架\\管卡", "构件数量"},
                       {"BIM支架\\垫木", "构件面积"}, {"BIM支架\\垫铁", "构件面积"}}));
    table.insert(QStringLiteral("电气"),
                 Maps({{"管线", "构件长度"}, {"电缆桥架", "构件长度"}, {"附件", "构件数量"}, {"配电箱柜", "构件数量"},
                       {"防雷接地", "构件数量"}, {"照明器具", "构件数量"}, {"设备", "构件数量"},
                       {"零星构件", "构件数量"}, {"BIM支架", "构件重量"}, {"其它项目", "工程量"}},
                      {{"管线\\软管", "管道长度"}, {"电缆桥架\\桥架", "桥架长度"}, {"电缆桥架\\托盘", "桥架长度"},
                       {"电缆桥架\\组合式桥架", "桥架长度"}, {"电缆桥架\\电缆头", "电缆头"},
                       {"防雷接地\\接地母线", "构件长度"}, {"防雷接地\\避雷引下线", "构件长度"},
                       {"防雷接地\\避雷带", "构件长度"}, {"零星构件\\电缆沟槽", "沟槽长度"},
                       {"BIM支架\\管卡", "构件数量"}, {"BIM支架\\垫木", "构件面积"}, {"BIM支架\\垫铁", "构件面积"}}));
    table.insert(QStringLiteral("暖通"),
                 Maps({{"风管", "展开面积"}, {"风口", "构件数量"}, {"风部件", "设备数量"}, {"风设备", "设备数量"},
                       {"水管", "管道长度"}, {"水附件", "构件数量"}, {"水暖设备", "设备数量"},
                       {"零星构件", "构件数量"}, {"BIM支架", "构件重量"}, {"BIM附件", "构件数量"},
                       {"其它项目", "工程量"}},
                      {{"风管\\柔性风管", "风管长度"}, {"风部件\\风法兰", "风法兰长度"}, {"风部件\\导流片", "导流片面积"},
                       {"水附件\\法兰", "法兰数量"}, {"水暖设备\\地暖盘管", "管道长度"}, {"水暖设备\\水箱", "构件数量"},
                       {"零星构件\\管道沟槽", "沟槽长度"}, {"BIM支架\\管卡", "构件数量"},
                       {"BIM支架\\垫木", "构件面积"}, {"BIM支架\\垫铁", "构件面积"}}));
    table.insert(QStringLiteral("消防"),
                 Maps({{"喷头", "构件数量"}, {"管网", "管道长度"}, {"消火栓", "构件数量"}, {"消防设备", "设备数量"},
                       {"阀门法兰", "构件数量"}, {"附件", "构件数量"}, {"储存装置", "设备数量"},
                       {"零星构件", "构件数量"}, {"BIM支架", "构件重量"}, {"BIM附件", "构件数量"},
                       {"其它项目", "工程量"}},
                      {{"阀门法兰\\法兰", "法兰数量"}, {"储存装置\\水箱", "构件数量"}, {"零星构件\\管道沟槽", "沟槽长度"},
                       {"BIM支架\\管卡", "构件数量"}, {"BIM支架\\垫木", "构件面积"}, {"BIM支架\\垫铁", "构件面积"}}));
    // 线槽桥架 has sub-category rows only, so with an empty or unlisted sub-category it yields an
    // empty type.
    table.insert(QStringLiteral("弱电"),
                 Maps({{"设备", "构件数量"}, {"箱柜", "构件数量"}, {"穿管引线", "构件长度"}, {"附件", "构件数量"},
                       {"零星构件", "构件数量"}, {"BIM支架", "构件重量"}, {"其它项目", "工程量"}},
                      {{"线槽桥架\\线槽", "线槽长度"}, {"线槽桥架\\桥架", "桥架长度"}, {"线槽桥架\\电缆", "构件长度"},
                       {"零星构件\\管线沟槽", "沟槽长度"}, {"BIM支架\\管卡", "构件数量"},
                       {"BIM支架\\垫木", "构件面积"}, {"BIM支架\\垫铁", "构件面积"}}));
    return table;
}

// Built when the library is loaded.
const QMap<QString, SQuantityTypeMaps> quantityTypes = BuildQuantityTypeTable();

}  // namespace

QString GetQuantityType(const QString& discipline, const QString& category, const QString& subCategory) {
    const auto maps = quantityTypes.constFind(discipline);
    if (maps == quantityTypes.constEnd()) return QString();
    // For 电气, 电缆桥架 and 托盘 the key is "电缆桥架\托盘", which gives 桥架长度. With an empty sub-category the
    // key ends in the backslash, matches no row, and the category's 构件长度 is used.
    const auto sub = maps->subCategories.constFind(category + "\\" + subCategory);
    if (sub != maps->subCategories.constEnd()) return *sub;
    // value() gives an empty string for an unlisted category, the same answer as for an unknown
    // discipline.
    return maps->categories.value(category);
}

}  // namespace BIZHUB
