// The floor category cache over the boxes of the project taken as one model:
// its file written on a background job, read back instead of recomputed, a
// damaged file computed afresh; the floor manager's answers without floors;
// a BIM project with a model of two floors bound, unbound, its model removed
// and replaced, and one floor seen from above.
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardItem>
#include <QTest>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "framework/kernel/IFramework.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVector.h"
#include "plugins/biz/CFloorInfoMgr.h"
#include "plugins/biz/tests/SceneFixture.h"
#include "plugins/engine/api/ICompMgr.h"
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"
#include "testing/qt/QtTestApp.h"

using QORA::UNIGINE::IComp;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using namespace BIZHUB::FLOORINFO;

namespace {

class Floors : public BizScene {
protected:
    static CFloorInfoMgr* FloorMgr() {
        return dynamic_cast<CFloorInfoMgr*>(QORA::GetFramework()->GetMgrObject("FloorInfoMgr"));
    }
    // Runs the models job over the project and waits for it.
    static void Analyse() {
        bool done = false;
        FloorMgr()->Cache().AddModels({ProjGuid()}, [&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }, 20000));
    }
    static QString CacheFile() { return CacheFilePath(FloorMgr()->Cache().Folder(), ProjGuid()); }
    static QStringList OnFloor(const char* floor) {
        QStringList comps;
        FloorMgr()->Cache().GetFloorsComps({QString::fromUtf8(floor)}, comps);
        comps.sort();
        return comps;
    }
    void TearDown() override {
        if (FloorMgr()) FloorMgr()->Cache().Clear();
        QFile::remove(CacheFile());
        BizScene::TearDown();
    }
};

TEST_F(Floors, TheCacheFileIsWrittenOnceReadBackAndComputedAfreshWhenDamaged) {
    IComp* wall = AddOnFloor(995, "1F", "土建", "墙", "砌体墙");
    IComp* slab = AddOnFloor(1000, "1F", "土建", "板", "楼板");
    IComp* pipe = AddOnFloor(1005, "2F", "给排水", "管道", "给水管");
    QFile::remove(CacheFile());
    EXPECT_TRUE(QRegularExpression("/[0-9a-f]{32}\\.json$").match(CacheFile()).hasMatch());

    Analyse();
    ASSERT_TRUE(QFile::exists(CacheFile()));
    QStringList first{wall->GetGuid(), slab->GetGuid()};
    first.sort();
    EXPECT_EQ(OnFloor("1F"), first);
    EXPECT_EQ(OnFloor("2F"), QStringList{pipe->GetGuid()});

    // A file there is used as it is: the components are not walked again.
    QFile file(CacheFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    text.replace("\"2F\"", "\"9F\"");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    Analyse();
    EXPECT_EQ(OnFloor("9F"), QStringList{pipe->GetGuid()});
    EXPECT_TRUE(OnFloor("2F").isEmpty());

    // A damaged file is not trusted.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[{\"floorName\":\"1F\",\"childs\":[{\"zhuanye\":3}]}");
    file.close();
    Analyse();
    EXPECT_EQ(OnFloor("2F"), QStringList{pipe->GetGuid()});
}

TEST_F(Floors, WithoutAReadyProjectTheManagerAnswersItsFallbacks) {
    IComp* wall = AddOnFloor(995, "3F", "Revit", "墙", "");
    CFloorInfoMgr* floors = FloorMgr();
    floors->OnProjectDeactivated(ProjGuid());
    EXPECT_TRUE(floors->GetAllFloorInfo().isEmpty());
    EXPECT_TRUE(floors->GetMatchedFloorInfo().isEmpty());
    const TCustomFloorName real = floors->GetFloorInfoByRealFloor({"m", "F1"});
    EXPECT_EQ(real.floorName, "F1");
    EXPECT_EQ(real.mapping, (QMap<QString, QStringList>{{"m", {"F1"}}}));
    EXPECT_EQ(floors->GetFloorInfoByAliasFloor("F1"), TCustomFloorName());
    EXPECT_EQ(floors->GetCompFloorName(wall->GetGuid()), "3F");
    const TCompFloorInfo info = floors->GetCompFloorInfo(wall->GetGuid());
    EXPECT_EQ(info.realFloor, "3F");
    EXPECT_EQ(info.customFloor, "3F");
    EXPECT_EQ(info.disciplineGroup, "Revit");
    EXPECT_EQ(info.projectGuid, ProjGuid());
    EXPECT_TRUE(floors->GetCompFloorInfo("no-such-component").guid.isEmpty());
    // Isolating a floor changes nothing without floor information.
    floors->IsolateCompFloor(wall->GetGuid());
    EXPECT_TRUE(wall->IsVisible());
}

struct FloorEvents : IFloorInfoObserver {
    void OnFloorInfoLoaded(const QString& guid) override { lines.append("loaded " + guid); }
    void OnFloorInfoUpdated(const QString& guid) override { lines.append("updated " + guid); }
    QStringList lines;
};

QString NameOf(const QStandardItem* item) {
    return item->data(Qt::UserRole + 1).toMap().value("name").toString();
}

// The job reads the components under the component manager's lock, so a
// delete on the window's thread meanwhile frees none under it.
TEST_F(Floors, ComponentsDeletedWhileTheJobReadsThemAreNeverReadFreed) {
    constexpr int kBoxes = 400;
    QStringList boxes;
    for (int i = 0; i < kBoxes; ++i) {
        const auto place = ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(3.0 * i, 1000, 0));
        IComp* box = Comps()->CreateBoxComp(ProjGuid(), CZKIMVector(1, 1, 1), place, false);
        ASSERT_NE(box, nullptr);
        made.append(box->GetGuid());
        boxes.append(box->GetGuid());
        ZKSmartFormat::SZKFTGuid guid;
        guid.SetText(box->GetGuid().toStdWString());
        ZKSmartDB::GetIDBDirector()->GetProjMgr()->GetComp(guid)->SetFloor(L"1F");
    }
    QFile::remove(CacheFile());
    bool done = false;
    FloorMgr()->Cache().AddModels({ProjGuid()}, [&] { done = true; });
    for (const QString& guid : boxes) Comps()->DeleteComps({guid}, false);
    ASSERT_TRUE(waitUntil([&] { return done; }, 20000));
    for (const QString& guid : OnFloor("1F")) EXPECT_TRUE(boxes.contains(guid)) << guid.toStdString();
}

TEST_F(Floors, TheFloorTreeFollowsTheCustomFloorsInTheHelpersOrder) {
    IComp* wall = AddOnFloor(995, "1F", "土建", "墙", "砌体墙");
    AddOnFloor(1000, "1F", "土建", "板", "楼板");
    AddOnFloor(1005, "2F", "给排水", "管道", "给水管");
    AddOnFloor(1010, "1F", "给排水", "设备", "");
    CFloorInfoMgr* floors = FloorMgr();
    FloorEvents events;
    floors->AddObserver(&events, 6);
    floors->OnProjectReady(ProjGuid());
    ASSERT_TRUE(waitUntil([&] { return !events.lines.isEmpty(); }, 20000));
    EXPECT_EQ(events.lines, QStringList{"loaded " + ProjGuid()});
    floors->SetMatchedFloorInfo({{"一层", {{ProjGuid(), {"1F"}}}}, {"二层", {{ProjGuid(), {"2F"}}}}});
    Analyse();

    // Specialties and categories in the helper's order: 给排水 before 土建 here.
    Proxy().helper.LoadSortIndex(QJsonDocument::fromJson(
        R"([{"zhuanye":"给排水","dalei":[{"name":"设备"},{"name":"管道"}]},{"zhuanye":"土建"}])"));
    QList<QStandardItem*> items;
    floors->GetFloorTreeItems(items);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(NameOf(items[0]), "一层");
    ASSERT_EQ(items[0]->rowCount(), 2);
    EXPECT_EQ(NameOf(items[0]->child(0)), "给排水");
    EXPECT_EQ(NameOf(items[0]->child(1)), "土建");
    EXPECT_EQ(items[1]->rowCount(), 1);
    qDeleteAll(items);
    QStringList walls;
    floors->GetCategoryComps({"砌体墙", "墙", "土建", "一层"}, walls);
    EXPECT_EQ(walls, QStringList{wall->GetGuid()});

    floors->RemoveObserver(&events);
    floors->OnProjectDeactivated(ProjGuid());
}

// A BIM project, opened in the tab, with one model of the floors 1F below 2F; on each floor a wall and a
// slab. Made once for the program.
struct AttachedBim {
    QString guid, model;
    QMap<QString, QString> comps;  // "1F wall" and so on → component guid
};

class BimFloors : public Floors {
protected:
    void SetUp() override {
        Floors::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(Bim().guid.isEmpty()) << "no BIM project with floors";
        // A cache file of an earlier run names components of an earlier model.
        QFile::remove(CacheFilePath(FloorMgr()->Cache().Folder(), Bim().model));
        FloorMgr()->AddObserver(&events, 6);
        Proxy().bound = QStringList{Bim().guid};
        FloorMgr()->OnProjectReady(ProjGuid());
        ASSERT_TRUE(waitUntil([&] { return !events.lines.isEmpty(); }, 20000));
        events.lines.clear();
        // Floors stored by another test of the program are matched afresh, bottom first. The floor queries
        // of the cache take custom names for real ones, so the names are kept.
        FloorMgr()->SetMatchedFloorInfo({{"1F", {{Bim().model, {"1F"}}}}, {"2F", {{Bim().model, {"2F"}}}}});
    }
    void TearDown() override {
        if (FloorMgr()) {
            FloorMgr()->RemoveObserver(&events);
            FloorMgr()->OnProjectDeactivated(ProjGuid());
        }
        Proxy().bound.clear();
        for (const QString& comp : Bim().comps) Comps()->GetComp(comp)->SetVisible(true, false);
        QFile::remove(CacheFilePath(FloorMgr()->Cache().Folder(), Bim().model));
        Floors::TearDown();
    }
    static const AttachedBim& Bim() {
        static TempDir root{"biz-floor-bim"}, source{"biz-floor-model"};
        static AttachedBim made;
        if (!made.guid.isEmpty()) return made;
        ZKSmartDB::CZKDBProjMgr other;
        other.SetUpdateOnOpen(false);
        const ZKSmartFormat::SZKFTGuid modelGuid = ZKSmartDB::testing::TestGuid(42);
        ZKSmartDB::IZKDBProj* model = other.CreateProj(modelGuid, L"Tower", L"MODEL", {}, source.wide());
        if (!model) return made;
        model->SetLevelInfoMap({{L"1F", {0.0, 3.0, 0}}, {L"2F", {3.0, 3.0, 1}}});
        QMap<QString, QString> comps;
        for (const char* floor : {"1F", "2F"})
            for (const auto& [kind, mainType] : {std::pair{"wall", "墙"}, std::pair{"slab", "现浇板"}}) {
                ZKSmartDB::IZKDBComp* comp = other.CreateComp(model);
                if (!comp) return made;
                comp->SetFloor(QString::fromUtf8(floor).toStdWString());
                comp->SetSpecialty(L"土建");
                comp->SetMainType(QString::fromUtf8(mainType).toStdWString());
                comps[QString("%1 %2").arg(floor, kind)] = QString::fromStdWString(comp->GetGuid().GetText());
            }
        ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        const ZKSmartFormat::SZKFTGuid bimGuid = ZKSmartDB::testing::TestGuid(41);
        ZKSmartDB::IZKDBProj* bim = db->CreateProj(bimGuid, L"BIM", L"BIM", {}, root.wide());
        if (!other.SaveChange() || !bim || !bim->GetBimMgr()->AddBimProjByCopy(modelGuid, source.wide()) ||
            !db->SaveChange())
            return made;
        const QString guid = QString::fromStdWString(bimGuid.GetText());
        if (!BizScene::LoadProject(guid, QString::fromStdWString(root.wide()))) return made;
        made = {guid, QString::fromStdWString(modelGuid.GetText()), comps};
        return made;
    }
    static QStringList FloorNames() {
        QStringList names;
        for (const TCustomFloorName& floor : FloorMgr()->GetAllFloorInfo()) names.append(floor.floorName);
        return names;
    }
    // The components of the model that are shown.
    static QStringList Shown() {
        QStringList shown;
        for (auto comp = Bim().comps.constBegin(); comp != Bim().comps.constEnd(); ++comp)
            if (Comps()->GetComp(comp.value())->IsVisible()) shown.append(comp.key());
        return shown;
    }
    // Waits for the next notification of the manager.
    QStringList Heard() {
        EXPECT_TRUE(waitUntil([&] { return !events.lines.isEmpty(); }, 20000));
        return std::exchange(events.lines, {});
    }
    FloorEvents events;
};

TEST_F(BimFloors, TheFloorsOfTheBoundModelAreKnownAndCached) {
    EXPECT_EQ(FloorNames(), (QStringList{"1F", "2F"}));
    EXPECT_EQ(FloorMgr()->GetFloorNamesByVxmGuid(Bim().model), (QList<QString>{"1F", "2F"}));
    QStringList first{Bim().comps["1F wall"], Bim().comps["1F slab"]};
    first.sort();
    QStringList found = FloorMgr()->GetFloorComps("1F");
    found.sort();
    EXPECT_EQ(found, first);
    EXPECT_EQ(FloorMgr()->GetCompFloorName(Bim().comps["2F wall"]), "2F");
}

TEST_F(BimFloors, IsolatingAFloorHidesWhatLiesAboveAndItsOwnBeamsAndSlabs) {
    struct Case {
        const char* comp;
        QStringList shown;
    };
    const Case cases[] = {
        {"1F wall", {"1F wall"}},
        // A floor higher up shows again what the first call hid below it.
        {"2F wall", {"1F slab", "1F wall", "2F wall"}},
        {"1F slab", {"1F wall"}},
    };
    for (const Case& c : cases) {
        FloorMgr()->IsolateCompFloor(Bim().comps[c.comp]);
        EXPECT_EQ(Shown(), c.shown) << c.comp;
    }
    // A component whose floor is no custom floor changes nothing.
    IComp* box = AddOnFloor(995, "9F", "土建", "墙", "");
    FloorMgr()->IsolateCompFloor(box->GetGuid());
    EXPECT_EQ(Shown(), QStringList{"1F wall"});
}

TEST_F(BimFloors, ModelsRemovedReplacedUnboundAndBoundAgainKeepTheFloorsInStep) {
    const QString updated = "updated " + ProjGuid();
    // Removing tells at once.
    FloorMgr()->OnModelRemoved(ProjGuid(), Bim().model);
    EXPECT_EQ(events.lines, QStringList{updated});
    events.lines.clear();
    EXPECT_TRUE(FloorMgr()->GetFloorComps("1F").isEmpty());
    EXPECT_EQ(FloorMgr()->GetCompFloorName(Bim().comps["1F wall"]), "");

    // Replacing analyses the new model in the background.
    FloorMgr()->OnModelReplaced(ProjGuid(), Bim().model, Bim().model);
    EXPECT_EQ(Heard(), QStringList{updated});
    EXPECT_EQ(FloorMgr()->GetFloorComps("2F").size(), 2);
    EXPECT_EQ(FloorMgr()->GetCompFloorName(Bim().comps["1F wall"]), "1F");

    // Unbinding drops the BIM project's models from the cache and tells at once.
    FloorMgr()->OnBimProjsUnbound(ProjGuid(), {Bim().guid});
    EXPECT_EQ(events.lines, QStringList{updated});
    events.lines.clear();
    EXPECT_TRUE(FloorMgr()->GetFloorComps("1F").isEmpty());

    // Binding again caches them afresh; only the first BIM project of the list is taken.
    FloorMgr()->OnBimProjBound(ProjGuid(), {Bim().guid, "another"});
    EXPECT_EQ(Heard(), QStringList{updated});
    EXPECT_EQ(FloorMgr()->GetFloorComps("1F").size(), 2);
}

TEST_F(BimFloors, AnAddedModelIsTakenOnlyWhenItHasFloors) {
    FloorMgr()->OnModelRemoved(Bim().guid, Bim().model);
    events.lines.clear();
    ASSERT_TRUE(FloorMgr()->GetFloorComps("1F").isEmpty());
    // A model the BIM project does not hold has no floors: nothing happens.
    FloorMgr()->OnModelAdded(Bim().guid, QString::fromStdWString(ZKSmartDB::testing::TestGuid(43).GetText()));
    QTest::qWait(300);
    EXPECT_TRUE(events.lines.isEmpty());
    EXPECT_TRUE(FloorMgr()->GetFloorComps("1F").isEmpty());
    FloorMgr()->OnModelAdded(Bim().guid, Bim().model);
    EXPECT_EQ(Heard(), QStringList{"updated " + Bim().guid});
    EXPECT_EQ(FloorMgr()->GetFloorComps("1F").size(), 2);
    EXPECT_EQ(FloorMgr()->GetCompFloorName(Bim().comps["2F slab"]), "2F");
}

TEST(DisciplineGroups, FollowTheSpecialty) {
    const std::pair<const char*, const char*> cases[] = {
        {"土建", "土建"}, {"钢筋", "钢筋"}, {"Revit", "Revit"}, {"CIVIL3D", "CIVIL3D"}, {"给排水", "安装"},
        {"安装", "安装"}, {"场布预算", "场布"}, {"场布", "场布"}, {"其它", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DisciplineGroup(QString::fromUtf8(c.first)), QString::fromUtf8(c.second));
}

}  // namespace
