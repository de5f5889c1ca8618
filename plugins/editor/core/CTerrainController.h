#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/editor/core/IController.h"

namespace QORA {
struct TaskResult;
}
namespace ZKSmartDB {
class IZKDBProj;
}

namespace Terrix {

class CI3SListModel;
class CLayerImportWorker;
class CPhotographyListModel;
class CProgressController;
class CTerrainListModel;

// The panel of GIS resources, QML context property "terrainCtrl": three
// editable lists of addresses ("terModel", "photoModel", "i3sModel"), the
// service's published layers by type, and the import that turns every listed
// address into a component of the current project: tile layers at once,
// oblique photography and I3S as tasks of the project. When the last part has
// ended, the project's components are reloaded, the new ones go into the GIS
// resource tree and the layers left out are shown with their reasons. A
// project closed meanwhile cancels its tasks: the import then ends without
// touching it.
class CTerrainController : public QObject, public IController {
    Q_OBJECT

public:
    CTerrainController();
    ~CTerrainController() override;

    void InitContext(QQmlContext* context) override;
    void Init() override {}

    // 0 "terrain", 1 "tif", 2 "tiles"; [{"id", "url"}] of the service, [] for any other type.
    Q_INVOKABLE QJsonArray getGisUrlByType(int nType);

    CTerrainListModel& terrainModel() { return *m_terrain; }
    CPhotographyListModel& photoModel() { return *m_photoList; }
    CI3SListModel& i3sModel() { return *m_i3sList; }
    // Whether an oblique-photography or I3S task runs.
    bool IsImporting() const { return m_photo.busy || m_i3s.busy; }

public slots:
    // Imports what the lists hold and empties them; the argument has no effect.
    void slotTerImportAction(bool bFlatTer);

signals:
    // The import's last part ended and its components are in the tree.
    void importFinished();

private:
    // One kind of layers added by a task.
    struct LayerPart {
        void (CProgressController::*activity)(bool);
        bool busy = false;
        std::uint64_t task = 0;
        QStringList comps;
    };

    void importTer();
    void startLayers(ZKSmartDB::IZKDBProj& project, const std::vector<std::wstring>& addresses,
                     std::shared_ptr<const CLayerImportWorker> worker, LayerPart& part);
    void endLayers(LayerPart& part, const QORA::TaskResult& result);
    void finishImport();

    std::unique_ptr<CTerrainListModel> m_terrain;
    std::unique_ptr<CPhotographyListModel> m_photoList;
    std::unique_ptr<CI3SListModel> m_i3sList;
    LayerPart m_photo;
    LayerPart m_i3s;
    QStringList m_tileComps;
    // The layers left out of this import, with their reasons.
    QStringList m_failures;
};

}  // namespace Terrix
