#pragma once

#include <QItemSelectionModel>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include "plugins/editor/comptree/IController.h"
#include "plugins/editor/comptree/IGisResourceItems.h"
#include "plugins/editor/comptree/TreeModels.h"
#include "plugins/engine/api/ICompObserver.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

class QStandardItem;

namespace Terrix {

// The GIS tree ("gisTreeModel", "gisTreeControl"): the terrain, oblique-photography
// and I3S layers and the masks, flatten regions, water surfaces and terrain holes,
// each kind in a folder of its own, the folders in a fixed order.
class CGisTreeController : public QObject,
                           public IController,
                           public QORA::UNIGINE::IProjectObserver,
                           public QORA::UNIGINE::ICompObserver,
                           public IGisResourceItems {
    Q_OBJECT

public:
    CGisTreeController();
    ~CGisTreeController() override;

    CGisTreeModel* model() const { return m_model; }

    void InitContext(QQmlContext* context) override;
    void Init() override {}
    void OnProjectReady() override;
    void OnProjectClosed() override;

    void OnEngineSceneImported(const QString& projGuid) override;
    void OnCompsWithdrawn(const QString& projGuid, const QStringList& guids) override;
    void OnCompsRecovered(const QString& projGuid, const QStringList& guids) override;
    void OnNameChanged(const QString& newName, const QStringList& guids) override;

    Q_INVOKABLE void gisSelectChanged(QVariant sel, QVariant deSel, QVariant selModel);
    Q_INVOKABLE void doubleClicked(QVariant selModel, QVariant targIndex);
    Q_INVOKABLE void setSelModel(QVariant selModel);
    // Asks, then deletes the first selected item; false when nothing is selected.
    Q_INVOKABLE bool deleteSelections();

    // Items for new components, appended to the folder of their kind; regions and
    // holes are numbered within their kind.
    void addTileItems(const QStringList& guids) override;
    void addQxsyItems(const QStringList& guids) override;
    void addI3sItems(const QStringList& guids) override;
    void addCoverItems(const QStringList& guids);
    void addFlattenItems(const QStringList& guids);
    void addWaterItems(const QStringList& guids);
    void addHoleItems(const QStringList& guids);
    void clearSelection();

    // The top-level folder of the type text, or null.
    QStandardItem* findTypeFolder(const QString& type) const;
    // The folder of the type, made at its place in the fixed order when missing; null without the managers.
    QStandardItem* getOrCreateTypeFolder(const QString& type);
    // The next running number of the kind: one more than the largest in its folder, -1 for the layer kinds.
    int nextGisIndex(const QString& type) const;

private:
    void Rebuild();
    void addTypedItems(const QStringList& guids, const QString& type);
    void renumberFolder(QStandardItem* folder);
    void removeItem(QStandardItem* item);
    void deleteItem(const QModelIndex& index);
    // Deletes a terrain or oblique-photography layer and the regions or holes that no provider holds any more.
    void deleteLayerWithDependants(QStandardItem* item, const QStringList& dependantKinds);
    void pushDeleteRecord(const QStringList& guids);
    void deleteTypedComps(const QStringList& guids);
    // Removes the folder's items whose GUIDs are not in use; the folder goes when it is empty.
    void pruneFolder(QStandardItem* folder, const QSet<QString>& inUse, QStringList& removed);

    CGisTreeModel* m_model;
    QPointer<QItemSelectionModel> m_selModel;
};

}  // namespace Terrix
