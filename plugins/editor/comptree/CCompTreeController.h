/*
 * Connects the QML tree view with the project and component managers and the editor's tree
 * operations. IController brings the opening and closing of the project, the two observer
 * interfaces bring changes of its components, and the Q_INVOKABLE methods take what the user does
 * in the view. They share one model and one selection holder.
 */
#pragma once

#include <QModelIndex>
#include <QObject>
#include <QVariant>

#include "plugins/editor/comptree/IController.h"
#include "plugins/editor/comptree/TreeControllerOps.h"
#include "plugins/editor/comptree/TreeModels.h"
#include "plugins/engine/api/ICompObserver.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace Terrix {

// The component tree of the open project ("compTreeModel", "compTreeControl"):
// everything but the tile kinds, which the GIS tree shows.
class CCompTreeController : public QObject,
                            public IController,
                            public QORA::UNIGINE::IProjectObserver,
                            public QORA::UNIGINE::ICompObserver {
    Q_OBJECT

public:
    CCompTreeController();
    ~CCompTreeController() override;

    CCompTreeModel* model() const { return m_model; }

    void InitContext(QQmlContext* context) override;
    // Nothing to prepare: the tree is filled once a project is ready.
    void Init() override {}
    void OnProjectReady() override;
    void OnProjectClosed() override;

    void OnEngineSceneImported(const QString& projGuid) override;
    void OnZkgModelImported(const QString& projGuid) override;

    void OnCompAdded(const QString& projGuid, const QStringList& guids) override;
    void OnCompsWithdrawn(const QString& projGuid, const QStringList& guids) override;
    void OnCompsRecovered(const QString& projGuid, const QStringList& guids) override;
    // newName is ignored; the items are renamed from the GUIDs alone.
    void OnNameChanged(const QString& newName, const QStringList& guids) override;
    void OnTransfChanged(const QStringList& guids, bool before) override;
    void OnZkgCompsImported(const QString& projGuid, const QStringList& guids) override;

    Q_INVOKABLE void compSelectionChanged(QVariant sel, QVariant deSel, QVariant selModel);
    Q_INVOKABLE void doubleClicked(QVariant selModel, QVariant targIndex);
    // The component manager is given the same selection model, so both work on one selection.
    Q_INVOKABLE void setSelModel(QVariant selModel);
    Q_INVOKABLE void setSelState(bool bSel);
    Q_INVOKABLE void addSelectedIndex();
    Q_INVOKABLE void deleteSelections();
    Q_INVOKABLE void dragSelections(QModelIndex targetIndex);
    Q_INVOKABLE void copySelections();
    Q_INVOKABLE void groupSelections();
    Q_INVOKABLE void groupSplitSelections();

private:
    // Refills the model with the current project's components.
    void Rebuild();
    // Rebuilds after an import and writes the order of the top-level items back.
    void RebuildAndWriteOrder();

    // Owned: made in the constructor and deleted in the destructor. The QML context and the
    // component manager are handed the same pointer.
    CCompTreeModel* m_model;
    CHeldSelection m_selection;
};

}  // namespace Terrix
