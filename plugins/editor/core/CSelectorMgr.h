#pragma once

#include <QModelIndex>
#include <QObject>
#include <QSet>

#include <memory>

#include "framework/kernel/IMgrObject.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/editor/comptree/ISelectorMgr.h"

class QItemSelectionModel;
class QStandardItemModel;

namespace Terrix {

class CBimProjManipulatorProcess;
class CVxmProjManipulatorProcess;

// "SELECTOR_MGR": keeps the scene selection and the selections of the QML
// trees in step and chooses the card the info panel shows. A guard stops
// each direction from echoing the other.
class CSelectorMgr : public QObject,
                     public BIZHUB::ISelectObserver,
                     public QORA::IMgrObject,
                     public ISelectorMgr {
    Q_OBJECT

public:
    CSelectorMgr();
    ~CSelectorMgr() override;

    QString GetName() const override;
    bool Init() override;
    bool UnInit() override;

    void OnSelectionChanged(const std::set<std::wstring>& selection) override;
    void OnSelectionUnchanged() override;

    void onTreeSelectionChanged(const QVariant& selected, const QVariant& deselected,
                                const QVariant& selectionModel, bool fromGisTree) override;
    void clearComponentTreeSelection() override;
    void selectExpandingBim(const QStringList& guids) override;
    QString selectedVxmProject() const override { return m_selectedVxmProject; }

private:
    void ApplyTreeSelection(QItemSelectionModel* selectionModel);
    void SelectSingleItem(const QVariantMap& record);
    void SelectVxmProject(const QString& guid);
    void ShowCardOf(const std::set<std::wstring>& selection);

    std::unique_ptr<CBimProjManipulatorProcess> m_bimProcess;
    std::unique_ptr<CVxmProjManipulatorProcess> m_vxmProcess;
    bool m_guard = false;
    QString m_selectedVxmProject;
};

}  // namespace Terrix
