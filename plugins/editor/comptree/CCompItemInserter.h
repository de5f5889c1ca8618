#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QItemSelectionModel;
class QStandardItem;
class QStandardItemModel;

namespace Terrix {

// Gives new components and models their items in the component tree, writes
// their order and pushes the add records.
class CCompItemInserter {
public:
    void setModel(QStandardItemModel* model) { m_model = model; }
    void setSelModel(QItemSelectionModel* selModel) { m_selModel = selModel; }
    QStandardItemModel* model() const { return m_model; }

    // A model-library model as one simplified-mode group; the group's GUID, empty when none was made.
    QString addSimplifyModel(const QString& modelGuid, const QMap<QString, QStringList>& subProjects);
    void addBimModeComp(const QString& bimProjGuid);
    void insertAddedComps(const QStringList& guids);
    void insertCompsAfter(const QString& anchorGuid, const QStringList& guids);
    void addOsmComps(const QStringList& guids);
    void addModelItem(const QString& modelGuid);
    void removeModelItem(const QString& modelGuid);

    // Items for the components under the parent, after the start row (-1: appended),
    // their members beneath them; the first-level items made, simplified-mode ones left out.
    static QList<QStandardItem*> InsertCompItems(const QStringList& guids, QStandardItem* parent, int startRow);

private:
    QStandardItem* SelectedTopItem() const;
    static void PushAddRecord(const QStringList& guids);

    QStandardItemModel* m_model = nullptr;
    QItemSelectionModel* m_selModel = nullptr;
    QString m_pendingModelGuid;
    QMap<QString, QStringList> m_pendingSubProjects;
    QStandardItem* m_groupItem = nullptr;
};

}  // namespace Terrix
