// The GIS resource panel against the service's published layers: a map tile
// layer with the terrain picked for it and a 3D Tiles layer picked from the
// service's lists and an I3S layer typed in become components of the tab's project; the oblique-photography
// and I3S layers are added as tasks of the project while the window keeps
// running, and the 3D Tiles city shows in the engine view. A project closed
// during an import ends its tasks first and keeps what it had saved. The
// service's layer lists come in a task: a slow service holds up no event of
// the window, a failing one shows its reason in the panel.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/ProjectTasks.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/core/CResourceListModels.h"
#include "plugins/editor/core/CTerrainController.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/tests/ContentTab.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/LoopbackHttpServer.h"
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

// A tileset server that answers "not found" once told the project is closed,
// or after a bound: the bound is what a closing that waits for the import
// takes, the answer after closing is what an import that outlived its
// project would meet.
class SlowTilesetServer {
public:
    SlowTilesetServer()
        : m_server([this](web::http::http_request request) {
              std::unique_lock<std::mutex> lock(m_mutex);
              m_asked = true;
              m_changed.notify_all();
              m_changed.wait_for(lock, std::chrono::seconds(3), [this] { return m_closed; });
              request.reply(web::http::status_codes::NotFound);
          }) {}
    QString Url() const { return QString::fromStdWString(m_server.baseUri()) + "/slow/tileset.json"; }
    bool Asked() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_asked;
    }
    void Closed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_asked = false;
    bool m_closed = false;
    LoopbackHttpServer m_server;
};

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

TEST_F(Resource, AProjectClosedDuringALayerImportWaitsForItAndKeepsItsStore) {
    Terrix::CTerrainController* resources = Resources();
    ASSERT_NE(resources, nullptr);
    const QString project = TabProject();
    ASSERT_TRUE(Proxy()->SaveProject(project));
    const QMap<QString, QString> saved = CompTypes(project);
    SlowTilesetServer server;
    ASSERT_TRUE(Click("tool_地形"));
    resources->photoModel().addModel();
    resources->photoModel().setUrl(0, server.Url());
    ASSERT_TRUE(Click("resImport"));
    ASSERT_TRUE(resources->IsImporting());
    ASSERT_TRUE(waitUntil([&] { return server.Asked(); })) << "the task is inside the layer call";

    ASSERT_TRUE(Proxy()->CloseProject(project));
    server.Closed();
    EXPECT_TRUE(QORA::ProjectTasks::getInstance()->runningOf(project).isEmpty())
        << "the closing waited for the project's task";
    ASSERT_TRUE(waitUntil([&] { return !resources->IsImporting(); }));
    EXPECT_EQ(TipText(), QString()) << "a cancelled import shows no failure";

    ASSERT_TRUE(Reopen());
    EXPECT_EQ(CompTypes(project), saved) << "the store holds what was saved, nothing of the cancelled import";
}

TEST_F(Resource, TheLayerListsComeWhileTheWindowGoesOnAndAFailureShowsItsReason) {
    Terrix::CTerrainController* resources = Resources();
    ASSERT_NE(resources, nullptr);
    constexpr int kSlowMs = 10000;
    const std::string slow = R"({"method":"GET","pathPrefix":"/v1.0/service/gis/layer","count":1,"delayMs":)" +
                             std::to_string(kSlowMs) + "}";
    ASSERT_EQ(Service().Admin("POST", "/_admin/faults", slow).status, 200);
    QSignalSpy listed(resources, &Terrix::CTerrainController::gisLayersChanged);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(Click("tool_地形")) << "the panel opens and asks for the lists";
    QObject receiver;
    qint64 handledAt = -1;
    int listedWhenHandled = -1;
    QMetaObject::invokeMethod(
        &receiver,
        [&] {
            handledAt = since.elapsed();
            listedWhenHandled = listed.count();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return handledAt >= 0; }));
    EXPECT_EQ(listedWhenHandled, 0) << "the posted event came before the service's answer";
    EXPECT_LT(handledAt, kSlowMs);
    ASSERT_TRUE(waitUntil([&] { return listed.count() == 1; }));
    EXPECT_GE(since.elapsed(), kSlowMs) << "the answer waited for the slow service";
    EXPECT_EQ(resources->photoLayers(),
              QJsonArray({QJsonObject{{"id", "city"}, {"url", ServedUrl("/gis/files/city")}}}));
    EXPECT_EQ(resources->gisLayersError(), QString());
    EXPECT_FALSE(Item("gisLayersError")->isVisible());

    ASSERT_EQ(Service()
                  .Admin("POST", "/_admin/faults",
                         R"({"method":"GET","pathPrefix":"/v1.0/service/gis/layer","count":3,"status":500})")
                  .status,
              200);
    resources->refreshGisLayers();
    ASSERT_TRUE(waitUntil([&] { return listed.count() == 2; }));
    Service().Admin("DELETE", "/_admin/faults");
    EXPECT_TRUE(resources->photoLayers().isEmpty());
    EXPECT_TRUE(resources->gisLayersError().contains("500")) << resources->gisLayersError().toStdString();
    QQuickItem* shown = Item("gisLayersError");
    EXPECT_TRUE(shown->isVisible());
    const QString text = shown->property("text").toString();
    EXPECT_TRUE(text.startsWith("无法获取服务的图层：") && text.contains("500")) << text.toStdString();
}
