#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "framework/kernel/IMgrObject.h"
#include "plugins/editor/comptree/TreeRecords.h"
#include "plugins/editor/comptree/TreeSelection.h"
#include "plugins/editor/comptree/WriteTreeOrder.h"

class QItemSelectionModel;
class QModelIndex;
class QStandardItemModel;

namespace Terrix {

class CCompItemInserter;
class CCompTreeEditor;
class CCompTreeRecorder;

// The editor's component manager "EDITORCOMP_MGR": the tree models shown now and
// the three workers that carry out the tree operations. The components themselves
// live in "NWCOMP_MGR".
class CCompMgr : public QORA::IMgrObject {
public:
    CCompMgr();
    ~CCompMgr() override;
    CCompMgr(const CCompMgr&) = delete;
    CCompMgr& operator=(const CCompMgr&) = delete;

    QString GetName() const override;

    void setCompModel(QStandardItemModel* model);
    void setCompSelModel(QItemSelectionModel* selModel);
    void setGisSelModel(QItemSelectionModel* selModel);
    QStandardItemModel* compModel() const { return m_compModel; }
    QItemSelectionModel* compSelModel() const { return m_compSelModel; }
    QItemSelectionModel* gisSelModel() const { return m_gisSelModel; }

    void clearTreeSelection(bool gis);
    // Selects the components' items in the tree that holds them and shows the first.
    void syncTreeSelection(const GuidSet& guids);
    void writeTreeOrder(const ItemSet& orderAndMembers, const ItemSet& orderAndParent, const ItemSet& membership);

    QString addSimplifyModel(const QString& modelGuid, const QMap<QString, QStringList>& subProjects);
    void addBimModeComp(const QString& bimProjGuid);
    void insertAddedComps(const QStringList& guids);
    void insertCompsAfter(const QString& anchorGuid, const QStringList& guids);
    void addOsmComps(const QStringList& guids);
    void addModelItem(const QString& modelGuid);
    void removeModelItem(const QString& modelGuid);
    QStringList copyComps(const QString& guid, int count);
    void deleteSelections();

    // The tree edits of the selection; each is one undo step.
    void dragSelections(const QModelIndex& targetIndex);
    void copySelections();
    void groupSelections();
    void groupSplitSelections();

    // Replays of the undo records and the items of removed and recovered components.
    DragRecord getDragRecord(const DragRecord& record) const;
    SGroupRecord getGroupRecord(const SGroupRecord& record) const;
    void dragByRecord(const DragRecord& record);
    void groupByRecord(const SGroupRecord& record);
    void ungroupByRecord(const SGroupRecord& record);
    void removeCompItems(const QStringList& guids);
    void restoreCompItems(const QStringList& guids);

    CCompTreeEditor& treeEditor() { return *m_treeEditor; }
    CCompTreeRecorder& recorder() { return *m_recorder; }
    CCompItemInserter& inserter() { return *m_inserter; }

    // Asks the view of another tree model than the component model to reload.
    void reloadView();

private:
    CCompTreeEditor* m_treeEditor;
    CCompTreeRecorder* m_recorder;
    CCompItemInserter* m_inserter;
    QStandardItemModel* m_compModel = nullptr;
    QItemSelectionModel* m_compSelModel = nullptr;
    QItemSelectionModel* m_gisSelModel = nullptr;
};

// The registered editor component manager; null without one.
CCompMgr* GetEditorCompMgr();

}  // namespace Terrix
