// The floor category cache over the boxes of the project taken as one model:
// its file written on a background job, read back instead of recomputed, a
// damaged file computed afresh; the floor manager's answers without floors.
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardItem>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/IFramework.h"
#include "plugins/biz/CFloorInfoMgr.h"
#include "plugins/biz/tests/SceneFixture.h"
#include "plugins/engine/api/ICompMgr.h"
#include "testing/qt/QtTestApp.h"

using QORA::UNIGINE::IComp;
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

TEST(DisciplineGroups, FollowTheSpecialty) {
    const std::pair<const char*, const char*> cases[] = {
        {"土建", "土建"}, {"钢筋", "钢筋"}, {"Revit", "Revit"}, {"CIVIL3D", "CIVIL3D"}, {"给排水", "安装"},
        {"安装", "安装"}, {"场布预算", "场布"}, {"场布", "场布"}, {"其它", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DisciplineGroup(QString::fromUtf8(c.first)), QString::fromUtf8(c.second));
}

}  // namespace
