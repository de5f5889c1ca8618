// The GIS resource panel against the service's published layers: a map tile
// layer with the terrain picked for it and a 3D Tiles layer picked from the
// service's lists and an I3S layer typed in become components of the tab's project; the oblique-photography
// and I3S layers are added on worker threads while the window keeps running,
// and the 3D Tiles city shows in the engine view.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "framework/kernel/IFramework.h"
#include "plugins/editor/core/CResourceListModels.h"
#include "plugins/editor/core/CTerrainController.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/tests/ContentTab.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "testing/qt/QtTestApp.h"

namespace {

using namespace ZKIM::GeometryPrimitiveResource;

constexpr int kImportTimeoutMs = 60000;

template <class T>
T* Manager(const char* name) {
    return dynamic_cast<T*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(name)));
}

Terrix::CTerrainController* Resources() {
    auto* controllers = Manager<Terrix::CViewControllerMgr>("VIEWCONTROLLER_MGR");
    return controllers ? controllers->getController<Terrix::CTerrainController>() : nullptr;
}

// A point of the engine view in the 3D area, right of the tool panels.
const QPoint kViewPoint(160, 120);

// The inner types of the project's components, by GUID.
QMap<QString, QString> CompTypes(const QString& project) {
    auto* comps = Manager<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
    QStringList guids;
    comps->GetAllCompGuids(project, guids, QString());
    QMap<QString, QString> types;
    for (const QString& guid : guids)
        if (QORA::UNIGINE::IComp* comp = comps->GetComp(guid)) types.insert(guid, comp->GetType());
    return types;
}

class Resource : public ContentTab {
protected:
    static QColor ViewPixel() { return EnginePixel(kViewPoint); }
};

}  // namespace

TEST_F(Resource, TheServicesLayersByTypeKeepOnlyTheirIdAndUrl) {
    Terrix::CTerrainController* resources = Resources();
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->getGisUrlByType(0),
              QJsonArray({QJsonObject{{"id", "dem"}, {"url", ServedUrl("/gis/terrain/dem")}}}));
    EXPECT_EQ(resources->getGisUrlByType(2),
              QJsonArray({QJsonObject{{"id", "city"}, {"url", ServedUrl("/gis/files/city")}}}));
    for (int none : {3, -1}) EXPECT_TRUE(resources->getGisUrlByType(none).isEmpty()) << none;
}

TEST_F(Resource, PickedAndTypedLayersBecomeComponentsOnWorkersWhileTheWindowRuns) {
    Terrix::CTerrainController* resources = Resources();
    ASSERT_NE(resources, nullptr);
    // Looking straight down from 150 m at the city, 60 m north of the world's box.
    ZKSmartUnigine::IZKUNEngineMgr* engine = Engine();
    engine->SetCameraPosition(CZKIMPosition(0, 60, 150));
    engine->SetCameraDirection(CZKIMVector(0, 0, -1), CZKIMVector(0, 1, 0));
    QColor ground;
    ASSERT_TRUE(SteadyPixel(kViewPoint, ground));

    const QMap<QString, QString> before = CompTypes(TabProject());
    ASSERT_TRUE(Click("tool_地形"));
    ASSERT_TRUE(Click("terrainListLayer_citymap")) << "the service's map layers";
    // The map's terrain, one of the service's terrain layers; picked again it is taken back.
    const QString terrain = ServedUrl("/gis/terrain/dem");
    for (const QString& picked : {terrain, QString(), terrain}) {
        ASSERT_TRUE(Click("terrainListRow0Path_dem")) << "the service's terrain layers";
        EXPECT_EQ(resources->terrainModel().entry(0)->property("path").toString(), picked);
    }
    ASSERT_TRUE(Click("photoListLayer_city")) << "the service's 3D Tiles layers";
    ASSERT_TRUE(Type("i3sListAddress", ServedUrl("/gis/files/i3s")));
    ASSERT_TRUE(Click("i3sListAdd"));
    EXPECT_EQ(resources->terrainModel().rowCount(), 1);
    EXPECT_EQ(resources->photoModel().rowCount(), 1);
    EXPECT_EQ(resources->i3sModel().rowCount(), 1);

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    QSignalSpy finished(resources, &Terrix::CTerrainController::importFinished);
    ASSERT_TRUE(Click("resImport"));
    EXPECT_EQ(resources->terrainModel().rowCount() + resources->photoModel().rowCount() +
                  resources->i3sModel().rowCount(),
              0)
        << "the lists are emptied at once";
    // The tile layer is made on the UI thread; the import ends with the last worker.
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, kImportTimeoutMs));
    EXPECT_FALSE(resources->IsImporting());
    timer.stop();
    EXPECT_GT(ticks, 0) << "the UI thread ran while the workers added their layers";

    QMap<QString, QString> added = CompTypes(TabProject());
    for (const QString& guid : before.keys()) added.remove(guid);
    QStringList kinds = added.values();
    kinds.sort();
    EXPECT_EQ(kinds, QStringList({"Type_I3s", "Type_Qxsy", "Type_Tile"}));
    auto* comps = Manager<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
    for (const QString& guid : added.keys(QStringLiteral("Type_Tile")))
        EXPECT_EQ(comps->GetComp(guid)->GetParam("terUrl"), terrain) << "the map lies on its terrain";

    EXPECT_TRUE(waitUntil([&] { return ViewPixel() != ground; }, kImportTimeoutMs))
        << "the city shows under the camera: " << ground.name().toStdString();
}
