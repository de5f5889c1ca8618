#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "plugins/editor/core/IController.h"

namespace Terrix {

class CI3SListModel;
class CPhotographyListModel;
class CTerrainListModel;

// The panel of GIS resources, QML context property "terrainCtrl": three
// editable lists of addresses ("terModel", "photoModel", "i3sModel"), the
// service's published layers by type, and the import that turns every listed
// address into a component of the current project: tile layers at once,
// oblique photography and I3S on worker threads of their own. When the last
// part has ended, the project's components are reloaded and the new ones go
// into the GIS resource tree.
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
    CPhotographyListModel& photoModel() { return *m_photo; }
    CI3SListModel& i3sModel() { return *m_i3s; }
    // Whether an oblique-photography or I3S worker runs.
    bool IsImporting() const { return m_photoBusy || m_i3sBusy; }

public slots:
    // Imports what the lists hold and empties them; the argument has no effect.
    void slotTerImportAction(bool bFlatTer);

signals:
    // The import's last part ended and its components are in the tree.
    void importFinished();

private:
    void importTer();
    void onPhotoStart();
    void onPhotoEnd(const QStringList& compGuids);
    void onI3sStart();
    void onI3sEnd(const QStringList& compGuids);
    void finishImport();

    std::unique_ptr<CTerrainListModel> m_terrain;
    std::unique_ptr<CPhotographyListModel> m_photo;
    int m_photoBusy = 0;
    std::unique_ptr<CI3SListModel> m_i3s;
    int m_i3sBusy = 0;
    QStringList m_tileComps;
    QStringList m_photoComps;
    QStringList m_i3sComps;
};

}  // namespace Terrix
