#pragma once

#include <QList>
#include <QString>
#include <QVector>

class QStandardItem;
class QStandardItemModel;

namespace BIZHUB {

// The ordering and classification of building-information models: the order
// of disciplines, categories and sub-categories, the quantity types of the
// MEP disciplines, discipline kinds and floor texts.
class IBimInfoHelper {
public:
    virtual ~IBimInfoHelper() = default;
    // "3,7" gives 3 to 7, "1/2/3" its parts; a text without separator is appended as it is.
    virtual void SplitFloorNames(const QString& text, QVector<QString>& names) = 0;
    // As numbers, "0" first; a text that is no number counts as 1000000.
    virtual bool LessNumber(const QString& a, const QString& b) = 0;
    virtual bool LessDiscipline(int kind, const QString& a, const QString& b) = 0;
    virtual bool LessCategory(int kind, const QString& a, const QString& b) = 0;
    virtual bool LessSubCategory(int kind, const QString& a, const QString& b) = 0;
    virtual bool LessMepCategory(const QString& discipline, const QString& a, const QString& b) = 0;
    virtual bool LessMepSubCategory(const QString& discipline, const QString& a, const QString& b) = 0;
    virtual bool IsQuantityType(const QString& discipline, const QString& category, const QString& subCategory,
                                const QString& quantityType) = 0;
    // Level 0 discipline, 1 category, 2 sub-category: 100000 for a name not
    // listed, -1 when the kind or the level has no table.
    virtual int GetSortIndex(int kind, int level, const QString& name) = 0;
    virtual int GetDisciplineKind(const QString& name) = 0;
    // 2 for "SLSG", 1 otherwise.
    virtual int GetCodeKind(const QString& code) = 0;
    // The items of the floor tree of "FloorInfoMgr".
    virtual void GetFloorItems(QList<QStandardItem*>& items) = 0;
    virtual void AppendFloorRow(QStandardItemModel* model) = 0;
};

}  // namespace BIZHUB
