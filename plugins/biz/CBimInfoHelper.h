/*
 * Declares the helper that orders names by a product configuration and interprets floor,
 * discipline and number texts. The comparisons are less-than predicates over two indexes, which
 * one of the load methods must have filled before they tell names apart.
 */
#pragma once

#include <QJsonDocument>
#include <QMap>
#include <QMetaType>
#include <QStringList>

#include "plugins/biz/IBimInfoHelper.h"

namespace BIZHUB {

// One category of "ProductSort.config".
struct StDalei {
    QString name;
    // In the order of the configuration, which becomes their sort order.
    QStringList subCategories;
};

class CBimInfoHelper : public IBimInfoHelper {
public:
    void SplitFloorNames(const QString& text, QVector<QString>& names) override;
    bool LessNumber(const QString& a, const QString& b) override;
    bool LessDiscipline(int kind, const QString& a, const QString& b) override;
    bool LessCategory(int kind, const QString& a, const QString& b) override;
    bool LessSubCategory(int kind, const QString& a, const QString& b) override;
    bool LessMepCategory(const QString& discipline, const QString& a, const QString& b) override;
    bool LessMepSubCategory(const QString& discipline, const QString& a, const QString& b) override;
    bool IsQuantityType(const QString& discipline, const QString& category, const QString& subCategory,
                        const QString& quantityType) override;
    int GetSortIndex(int kind, int level, const QString& name) override;
    int GetDisciplineKind(const QString& name) override;
    int GetCodeKind(const QString& code) override;
    void GetFloorItems(QList<QStandardItem*>& items) override;
    void AppendFloorRow(QStandardItemModel* model) override;

    // Reads "ProductSort.config" beside the program once.
    void LoadSortConfig();
    // From the document, when the index is still empty.
    void LoadSortIndex(const QJsonDocument& config);
    // Keeps to the MEP disciplines and files each under its own name, so their category orders
    // stay separate.
    void LoadMepSortIndex(const QJsonDocument& config);

private:
    using LevelIndex = QMap<int, QMap<QString, int>>;

    // Discipline kind, then level 0 to 2, then name to position. Emptiness means not loaded yet,
    // so lookups must not insert.
    QMap<int, LevelIndex> m_sortIndex;
    // Keyed by discipline name; it has levels 1 and 2, as the key already is the discipline.
    QMap<QString, LevelIndex> m_mepSortIndex;
};

}  // namespace BIZHUB

// Has to stand outside the namespace with the qualified name; it lets StDalei be stored in a
// QVariant.
Q_DECLARE_METATYPE(BIZHUB::StDalei)
