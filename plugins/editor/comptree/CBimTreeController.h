/*
 * Declares the controller that joins one item model to QML, to project observer events and to the
 * editor's selection handling.
 */
#pragma once

#include <QObject>
#include <QVariant>

#include "plugins/editor/comptree/IController.h"
#include "plugins/editor/comptree/TreeControllerOps.h"
#include "plugins/editor/comptree/TreeModels.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace Terrix {

// The model projects of the open project ("bimTreeModel", "bimTreeControl").
class CBimTreeController : public QObject, public IController, public QORA::UNIGINE::IProjectObserver {
    Q_OBJECT

public:
    CBimTreeController();
    ~CBimTreeController() override;

    CBimTreeModel* model() const { return m_model; }

    void InitContext(QQmlContext* context) override;
    // Nothing to prepare: the constructor makes the model and OnProjectReady fills it.
    void Init() override {}
    void OnProjectReady() override;
    void OnProjectClosed() override;

    void OnModelAdded(const QString& projGuid, const QString& modelGuid) override;
    void OnModelReplaced(const QString& projGuid, const QString& modelGuid, const QString& otherModelGuid) override;
    void OnModelRemoved(const QString& projGuid, const QString& modelGuid) override;

    // Q_INVOKABLE exposes these methods to QML by name, so a rename must be matched there.
    Q_INVOKABLE void compSelectionChanged(QVariant sel, QVariant deSel, QVariant selModel);
    Q_INVOKABLE void doubleClicked(QVariant selModel, QVariant targIndex);
    Q_INVOKABLE void setSelModel(QVariant selModel);
    Q_INVOKABLE void setSelState(bool bSel);
    Q_INVOKABLE void deleteSelections();
    Q_INVOKABLE void addSelectedIndex();

private:
    // Owned: made in the constructor and deleted in the destructor. The bare pointer is also given
    // out, and must not be used after that.
    CBimTreeModel* m_model;
    CHeldSelection m_selection;
};

}  // namespace Terrix
