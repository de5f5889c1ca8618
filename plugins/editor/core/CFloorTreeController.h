#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>

#include <memory>

#include "framework/utility/CTreeModel.h"
#include "plugins/biz/IFloorInfoMgr.h"
#include "plugins/editor/core/IController.h"

class QStandardItem;

namespace Terrix {

// The floor tree ("subFloorModel"): custom floors, two classification levels
// and the sub-categories. Choosing a sub-category isolates its components:
// the others turn translucent white and the camera frames the chosen ones.
class CFloorTreeModel : public NWUTILITY::CTreeModel {
    Q_OBJECT

public:
    // Watches the business main window for Escape.
    CFloorTreeModel();

    Q_INVOKABLE void floorXiaoLeiSelect(QModelIndex xiaoLeiIndex);
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void clearSelected();
    void resetBegin();
    void resetEnd();
};

class CFloorTreeController : public QObject, public IController, public BIZHUB::FLOORINFO::IFloorInfoObserver {
    Q_OBJECT

public:
    CFloorTreeController();
    ~CFloorTreeController() override;

    void InitContext(QQmlContext* context) override;
    void Init() override {}
    void OnProjectReady() override;
    void OnProjectClosed() override;
    void OnFloorInfoLoaded(const QString& projGuid) override;
    void OnFloorInfoUpdated(const QString& projGuid) override;

    CFloorTreeModel& model() { return *m_model; }
    // Rebuilds the tree from "FloorInfoMgr"; not while a project-data conversion runs.
    void refresh();

private:
    std::unique_ptr<CFloorTreeModel> m_model;
    bool m_observing = false;
};

// Moves the rows of each item into the first of the run of consecutive items
// with its name, and gives the first items of the runs, in order; the others are deleted.
QList<QStandardItem*> MergeFloorItems(const QList<QStandardItem*>& items);

}  // namespace Terrix
