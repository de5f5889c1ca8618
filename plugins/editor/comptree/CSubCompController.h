#pragma once

#include <QObject>
#include <QVariant>

#include "plugins/editor/comptree/IController.h"
#include "plugins/editor/comptree/TreeControllerOps.h"
#include "plugins/editor/comptree/TreeModels.h"
#include "plugins/engine/api/ICompObserver.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace QORA {
namespace UNIGINE {
class IComp;
}
}  // namespace QORA

namespace Terrix {

// The scene selector's filter of the sub-component tree: a half-transparent component
// answers true; otherwise, in selection mode 0, a component of a model, 3D Tiles or DWG project.
bool EditorFilter(QORA::UNIGINE::IComp* comp);

// The tree of an opened sub-project ("subCompModel", "subCompControl"): its bound
// BIM projects first, then its components.
class CSubCompController : public QObject,
                           public IController,
                           public QORA::UNIGINE::IProjectObserver,
                           public QORA::UNIGINE::ICompObserver {
    Q_OBJECT

public:
    CSubCompController();
    ~CSubCompController() override;

    CSubCompTreeModel* model() const { return m_model; }

    void InitContext(QQmlContext* context) override;
    void Init() override {}
    void OnProjectReady() override;
    void OnProjectClosed() override;

    void OnCompAdded(const QString& projGuid, const QStringList& guids) override;
    void OnCompsWithdrawn(const QString& projGuid, const QStringList& guids) override;
    void OnCompsRecovered(const QString& projGuid, const QStringList& guids) override;
    void OnNameChanged(const QString& newName, const QStringList& guids) override;
    void OnTransfChanged(const QStringList& guids, bool before) override;
    void OnZkgCompsImported(const QString& projGuid, const QStringList& guids) override;

    // The sub-project's bound BIM projects become the BIM projects of the component that holds it.
    void updateSubProjectBimProjects();

    Q_INVOKABLE void compSelectionChanged(QVariant sel, QVariant deSel, QVariant selModel);
    Q_INVOKABLE void doubleClicked(QVariant selModel, QVariant targIndex);
    Q_INVOKABLE void setSelModel(QVariant selModel);
    Q_INVOKABLE void setSelState(bool bSel);
    Q_INVOKABLE void deleteSelections();
    Q_INVOKABLE void dragSelections(QVariant targetIndex);
    Q_INVOKABLE void copySelections();
    Q_INVOKABLE void groupSelections();
    Q_INVOKABLE void groupSplitSelections();
    Q_INVOKABLE void addSelectedIndex();

private:
    void Rebuild();

    CSubCompTreeModel* m_model;
    CHeldSelection m_selection;
};

}  // namespace Terrix
