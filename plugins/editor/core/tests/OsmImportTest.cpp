// OpenStreetMap buildings in the editor tab: a region of our own (30 blocks
// with heights or storeys, a courtyard house, a block telling no height) put
// into the OSM panel becomes extruded components of the tab's project at the
// right places and heights, read in a task of the project while the window
// goes on, with the progress display rising to its end and emptied as it
// closes; damaged data is refused with its reason.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTimer>

#include <cmath>
#include <map>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "framework/kernel/IFramework.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/core/CProgressController.h"
#include "plugins/editor/core/CViewControllerMgr.h"
#include "plugins/editor/core/tests/ContentTab.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IServerProjectModel.h"
#include "testing/qt/QtTestApp.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

// The tab project's centre.
constexpr double kLon = 121.5;
constexpr double kLat = 31.2;

QORA::UNIGINE::ICompMgr* Comps() {
    return dynamic_cast<QORA::UNIGINE::ICompMgr*>(
        QORA::GetFramework()->GetMgrObject(QString::fromLatin1(QORA::UNIGINE::kCompMgrName)));
}

// One building as the test expects it back: its corners' geographic box and its heights in metres.
struct Building {
    QString name;
    double west, south, east, north;
    double lower, upper;
};

// Metres east and north of the centre in degrees.
double Lon(double east) { return kLon + east / (111320 * std::cos(kLat * M_PI / 180)); }
double Lat(double north) { return kLat + north / 111320; }

// The region: 30 blocks of 10 m on a 25 m grid, the even ones with a height
// over a base, the odd ones with storeys; a courtyard house of 30 m around a
// 10 m yard; a block that tells no height.
struct Region {
    QJsonArray elements;
    std::vector<Building> buildings;
    int nextNode = 1;

    QJsonArray square(double east, double north, double side) {
        QJsonArray refs;
        const double corners[4][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        const int first = nextNode;
        for (const auto& corner : corners) {
            elements.append(QJsonObject{{"type", "node"}, {"id", nextNode}, {"lon", Lon(east + corner[0])},
                                        {"lat", Lat(north + corner[1])}});
            refs.append(nextNode++);
        }
        refs.append(first);
        return refs;
    }
    void way(int id, double east, double north, double side, const QJsonObject& tags, double lower, double upper) {
        elements.append(QJsonObject{{"type", "way"}, {"id", id}, {"nodes", square(east, north, side)}, {"tags", tags}});
        buildings.push_back({tags.value("name").toString(), Lon(east), Lat(north), Lon(east + side), Lat(north + side),
                             lower, upper});
    }

    Region() {
        for (int i = 0; i < 30; ++i) {
            const QString name = QStringLiteral("楼%1").arg(i);
            const double east = (i % 6) * 25.0, north = (i / 6) * 25.0;
            if (i % 2 == 0)
                way(1000 + i, east, north, 10, {{"building", "yes"}, {"name", name}, {"height", QString::number(8 + i)},
                                                {"min_height", "2"}}, 2, 8 + i);
            else
                way(1000 + i, east, north, 10, {{"building", "yes"}, {"name", name},
                                                {"building:levels", QString::number(i % 7 + 1)}}, 0, (i % 7 + 1) * 3.5);
        }
        way(2000, -60, 0, 10, {{"building", "yes"}, {"name", "无高度"}}, 0, 25);
        const QJsonArray outer = square(-60, 40, 30);
        const QJsonArray yard = square(-50, 50, 10);
        elements.append(QJsonObject{{"type", "way"}, {"id", 3001}, {"nodes", outer}});
        elements.append(QJsonObject{{"type", "way"}, {"id", 3002}, {"nodes", yard}});
        elements.append(QJsonObject{
            {"type", "relation"},
            {"id", 3000},
            {"members", QJsonArray{QJsonObject{{"type", "way"}, {"ref", 3001}, {"role", "outer"}},
                                   QJsonObject{{"type", "way"}, {"ref", 3002}, {"role", "inner"}}}},
            {"tags", QJsonObject{{"type", "multipolygon"}, {"building", "yes"}, {"name", "院子"}, {"height", "7"}}}});
        buildings.push_back({"院子", Lon(-60), Lat(40), Lon(-30), Lat(70), 0, 7});
    }
    QByteArray json() const { return QJsonDocument(QJsonObject{{"elements", elements}}).toJson(QJsonDocument::Compact); }
};

class OsmImport : public ContentTab {
protected:
    static ZKSmartDB::IZKDBProj* Project() {
        const BIZHUB::ProjectModel main = Proxy()->GetMainProject();
        return main ? main->GetProject() : nullptr;
    }
    static QStringList CompGuids() {
        QStringList guids;
        Comps()->GetAllCompGuids(TabProject(), guids, QString());
        return guids;
    }
    // The components made since, by name.
    static std::map<QString, QString> NewComps(const QStringList& before) {
        std::map<QString, QString> made;
        for (const QString& guid : CompGuids())
            if (!before.contains(guid))
                if (QORA::UNIGINE::IComp* comp = Comps()->GetComp(guid)) made[comp->GetName()] = guid;
        return made;
    }
    static Terrix::CProgressModel* ProgressModel() {
        auto* controllers = dynamic_cast<Terrix::CViewControllerMgr*>(
            QORA::GetFramework()->GetMgrObject(QStringLiteral("VIEWCONTROLLER_MGR")));
        auto* progress = controllers ? controllers->getController<Terrix::CProgressController>() : nullptr;
        return progress ? &progress->model() : nullptr;
    }
    // Every building of the region stands where its nodes are, between its heights.
    static void ExpectBuildings(const Region& region, const std::map<QString, QString>& made) {
        ZKSmartDB::IZKDBProj* project = Project();
        ASSERT_NE(project, nullptr);
        for (const Building& building : region.buildings) {
            const auto found = made.find(building.name);
            ASSERT_NE(found, made.end()) << building.name.toStdString();
            CZKIMBoundingBox box;
            Comps()->GetSubtreeBox(found->second, box);
            // The corners in the project's plane, where north is turned a little off its y axis.
            CZKIMBoundingBox corners;
            for (double lon : {building.west, building.east})
                for (double lat : {building.south, building.north}) {
                    corners.AddPosition(project->CvtGeoToLocal(CZKIMPosition(lon, lat, building.lower)));
                    corners.AddPosition(project->CvtGeoToLocal(CZKIMPosition(lon, lat, building.upper)));
                }
            const CZKIMPosition low = corners.LowPt();
            const CZKIMPosition high = corners.HighPt();
            const std::string what = building.name.toStdString();
            EXPECT_NEAR(box.LowPt().GetX(), low.GetX(), 0.05) << what;
            EXPECT_NEAR(box.LowPt().GetY(), low.GetY(), 0.05) << what;
            EXPECT_NEAR(box.LowPt().GetZ(), low.GetZ(), 0.05) << what;
            EXPECT_NEAR(box.HighPt().GetX(), high.GetX(), 0.05) << what;
            EXPECT_NEAR(box.HighPt().GetY(), high.GetY(), 0.05) << what;
            EXPECT_NEAR(box.HighPt().GetZ(), high.GetZ(), 0.05) << what;
        }
    }
};

}  // namespace

TEST_F(OsmImport, PastedRegionBecomesExtrudedBuildingsWithRisingProgress) {
    Terrix::CProgressModel* progress = ProgressModel();
    ASSERT_NE(progress, nullptr);
    std::vector<double> told;
    double startedAt = -1;
    const QMetaObject::Connection started = QObject::connect(progress, &Terrix::CProgressModel::workActivityChanged, [&] {
        if (progress->bWorkActivity()) startedAt = progress->curProg();
    });
    const QMetaObject::Connection heard = QObject::connect(progress, &Terrix::CProgressModel::progressChanged,
                                                           [&] { told.push_back(progress->curProg()); });
    bool shownWhileWorking = false;
    const QMetaObject::Connection shown = QObject::connect(progress, &Terrix::CProgressModel::progressChanged, [&] {
        QQuickItem* display = Item("progressDisplay");
        shownWhileWorking |= progress->curProg() > 0 && progress->curProg() < 100 && display && display->isVisible();
    });

    const Region region;
    const QStringList before = CompGuids();
    ASSERT_TRUE(Click("tool_OSM"));
    EXPECT_EQ(Item("osmCentre")->property("text").toString(), QStringLiteral("工程中心: 121.5,31.2"));
    ASSERT_TRUE(Type("osmRegionText", QString::fromUtf8(region.json())));
    ASSERT_TRUE(Click("osmImport"));
    EXPECT_EQ(CompGuids(), before) << "the click came back before the buildings were read";
    ASSERT_TRUE(waitUntil([&] { return !progress->bWorkActivity(); }));
    QObject::disconnect(started);
    QObject::disconnect(heard);
    QObject::disconnect(shown);

    const std::map<QString, QString> made = NewComps(before);
    EXPECT_EQ(made.size(), region.buildings.size());
    ExpectBuildings(region, made);

    EXPECT_EQ(startedAt, 0);
    // Rising to 100, then emptied by the page as the display closed, so that an import that sets
    // no name (a tile layer's) does not show this one's.
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told.back(), 0);
    told.pop_back();
    for (std::size_t i = 1; i < told.size(); ++i) EXPECT_GT(told[i], told[i - 1]) << i;
    EXPECT_EQ(told.back(), 100);
    EXPECT_TRUE(shownWhileWorking) << "the display showed the import's progress";
    EXPECT_FALSE(progress->bWorkActivity());
    EXPECT_FALSE(Item("progressDisplay")->isVisible());
    EXPECT_EQ(Item("progressName")->property("text").toString(), "");
    EXPECT_EQ(Item("progressBar")->property("value").toDouble(), 0.0);
}

TEST_F(OsmImport, DamagedDataIsRefusedWithItsReason) {
    const QStringList before = CompGuids();
    ASSERT_TRUE(Click("tool_OSM"));
    ASSERT_TRUE(Type("osmRegionText", QStringLiteral(R"({"elements": [{"type": "way", "id": 1,)")));
    ASSERT_TRUE(Click("osmImport"));
    QQuickItem* tip = Item("tipBox");
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tip->isVisible(); }));
    EXPECT_TRUE(tip->property("text").toString().startsWith(QStringLiteral("OSM 数据不是有效的 JSON: ")))
        << tip->property("text").toString().toStdString();
    EXPECT_EQ(CompGuids(), before);
    tip->setVisible(false);
}

TEST_F(OsmImport, TheWindowHandlesEventsWhileALargeRegionIsRead) {
    Terrix::CProgressModel* progress = ProgressModel();
    ASSERT_NE(progress, nullptr);
    Region region;
    // Enough buildings that reading them takes far longer than one turn of the event loop.
    for (int i = 0; i < 500; ++i) {
        const QString name = QStringLiteral("大%1").arg(i);
        region.way(10000 + i, (i % 25) * 15.0, 200 + (i / 25) * 15.0, 10,
                   {{"building", "yes"}, {"name", name}, {"height", "9"}}, 0, 9);
    }
    const QStringList before = CompGuids();
    ASSERT_TRUE(Click("tool_OSM"));
    ASSERT_TRUE(Type("osmRegionText", QString::fromUtf8(region.json())));
    ASSERT_TRUE(Click("osmImport"));
    bool handled = false;
    std::size_t madeWhenHandled = 0;
    QTimer::singleShot(0, [&] {
        handled = true;
        madeWhenHandled = NewComps(before).size();
    });
    ASSERT_TRUE(waitUntil([&] { return handled; }));
    ASSERT_TRUE(waitUntil([&] { return !progress->bWorkActivity(); })) << "the import ended";
    EXPECT_EQ(madeWhenHandled, 0u) << "an event posted after the click was handled before the import ended";
    EXPECT_EQ(NewComps(before).size(), region.buildings.size());
}
