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
    // The service's published layers as refreshGisLayers found them: [{"id", "url"}]
    // of the maps ("tif"), the terrains ("terrain") and the 3D Tiles ("tiles").
    Q_PROPERTY(QJsonArray mapLayers READ mapLayers NOTIFY gisLayersChanged)
    Q_PROPERTY(QJsonArray terrainLayers READ terrainLayers NOTIFY gisLayersChanged)
    Q_PROPERTY(QJsonArray photoLayers READ photoLayers NOTIFY gisLayersChanged)
    // Why the last refresh could not list them all; "" when it could.
    Q_PROPERTY(QString gisLayersError READ gisLayersError NOTIFY gisLayersChanged)

public:
    CTerrainController();
    ~CTerrainController() override;

    void InitContext(QQmlContext* context) override;
    void Init() override {}

    // 0 "terrain", 1 "tif", 2 "tiles"; [{"id", "url"}] of the service, [] for any other type
    // and, with the reason in error, when the service cannot list them. Waits for
    // the service: for a task's thread.
    static QJsonArray getGisUrlByType(int nType, QString* error = nullptr);
    // Asks the service for the three lists in a task of the tab's project; the
    // window goes on meanwhile. Nothing while one runs.
    Q_INVOKABLE void refreshGisLayers();
    QJsonArray mapLayers() const { return m_mapLayers; }
    QJsonArray terrainLayers() const { return m_terrainLayers; }
    QJsonArray photoLayers() const { return m_photoLayers; }
    QString gisLayersError() const { return m_gisLayersError; }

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
    void gisLayersChanged();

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
    std::uint64_t m_layersTask = 0;
    QJsonArray m_mapLayers;
    QJsonArray m_terrainLayers;
    QJsonArray m_photoLayers;
    QString m_gisLayersError;
};

}  // namespace Terrix
