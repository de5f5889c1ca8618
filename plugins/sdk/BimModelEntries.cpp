/*
 * Turns the service's relation records into the flat entries that the BIM dialog shows, one for
 * each record and in the same order. Both kinds of list share the basic fields; a model entry also
 * gets its size and an icon and tip looked up by its project type, while a DWG entry gets a fixed
 * tip and no icon.
 */
#include "plugins/sdk/BimModelEntries.h"

#include <QJsonObject>
#include <QString>

namespace HalvoPlugin {

namespace {

struct Profession {
    int code;
    const char* tip;
};

// The source applications and estimating products of the model files.
constexpr Profession professions[] = {
    {1, "Revit"},      {2, "Tekla"},    {3, "Bentley"},     {4, "Navisworks"}, {5, "SketchUp"},
    {7, "广联达算量"}, {9, "鲁班算量"}, {10, "斯维尔算量"}, {11, "品茗算量"},  {12, "IFC"},
};

const QString imageFolder = QStringLiteral("qrc:/HalvoPlugin/qmls/images/");

// Code 7 gives "profession_7.png" and its tip. A code without a row in the table, such as 6 or 8,
// ends at the "other" icon and tip below the loop.
void describeProfession(int code, QJsonObject& entry) {
    for (const Profession& profession : professions) {
        if (profession.code != code) continue;
        entry.insert("profImg", imageFolder + QStringLiteral("profession_%1.png").arg(code));
        entry.insert("profTipText", QString::fromUtf8(profession.tip));
        return;
    }
    entry.insert("profImg", imageFolder + QStringLiteral("profession_other.png"));
    entry.insert("profTipText", QStringLiteral("其他类型"));
}

}  // namespace

QJsonArray BimModelEntries(const QJsonArray& relations, bool dwg) {
    QJsonArray entries;
    for (const QJsonValue& value : relations) {
        const QJsonObject relation = value.toObject();
        // The department id goes through a variant, so a number and a string both end up as text.
        // Fields that are absent become empty text or 0.
        QJsonObject entry{{"deptId", relation.value("deptId").toVariant().toString()},
                          {"guid", relation.value("halvo3dId").toString()},
                          {"name", relation.value(dwg ? "dwgName" : "ppName").toString()},
                          {"ppid", relation.value("ppid").toInt()},
                          {"profession", relation.value("projType").toInt()}};
        if (dwg) {
            entry.insert("profImg", QString(""));
            entry.insert("profTipText", QStringLiteral("DWG"));
        } else {
            entry.insert("size", relation.value("projectSize").toInt());
            describeProfession(relation.value("projType").toInt(), entry);
        }
        entries.append(entry);
    }
    return entries;
}

}  // namespace HalvoPlugin
