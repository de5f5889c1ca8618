// The floor matching page over the working copy of a project whose two BIM
// models name their floors differently, saved into and read back from the
// store; and the floor tree built from the floor manager.
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTest>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "framework/kernel/IFramework.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/CFloorInfoMgr.h"
#include "plugins/editor/core/CFloorMatchedCtrl.h"
#include "plugins/editor/core/CFloorTreeController.h"
#include "plugins/editor/core/CardLookups.h"
#include "plugins/editor/core/tests/CardsFixture.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "testing/db/TestValues.h"
#include "testing/qt/QtTestApp.h"

namespace {

using BIZHUB::FLOORINFO::CFloorInfoMgr;
using BIZHUB::FLOORINFO::TCustomFloorName;
using QORA::UNIGINE::IComp;

constexpr int kFloorWaitMs = 20000;

CFloorInfoMgr* FloorMgr() {
    return dynamic_cast<CFloorInfoMgr*>(QORA::GetFramework()->GetMgrObject("FloorInfoMgr"));
}

class Floors : public EditorCards {
protected:
    void TearDown() override {
        FloorMgr()->OnProjectDeactivated(ProjGuid());
        Proxy().bound.clear();
        EditorCards::TearDown();
    }
    // The row of the custom floor in the page's list; -1 without one.
    static int CustomRow(const QString& name) {
        const QList<Terrix::TTempFloor> floors = FloorMatch().floorModel().allFloors();
        for (int row = 0; row < floors.size(); ++row)
            if (floors.at(row).floorName == name) return row;
        return -1;
    }
    static int RealRow(const QString& name) {
        const QJsonArray floors = FloorMatch().seletedProjFloor();
        for (int row = 0; row < floors.size(); ++row)
            if (floors.at(row).toObject().value("floorName") == name) return row;
        return -1;
    }
    static bool RealMatched(const QString& name) {
        return FloorMatch().seletedProjFloor().at(RealRow(name)).toObject().value("isMatched").toBool();
    }
    static QStringList Names(const QList<TCustomFloorName>& floors) {
        QStringList names;
        for (const TCustomFloorName& floor : floors) names << floor.floorName;
        return names;
    }
    void OpenPanel() {
        ClickItem("tool_楼层匹配");
        ASSERT_TRUE(waitUntil([] { return Item("floorMatchItem")->isVisible(); }, kFloorWaitMs));
    }
};

// The BIM project bound to the scene project.
class FloorMatching : public Floors {
protected:
    void SetUp() override {
        Floors::SetUp();
        ZKSmartDB::IZKDBProj* scene = ZKSmartDB::GetIDBDirector()->GetProjMgr()->OpenProj(
            QORA::UNIGINE::GuidOf(ProjGuid()), std::wstring());
        ASSERT_NE(scene, nullptr);
        scene->SetFloorConfig(L"");
        ZKSmartDB::GetIDBDirector()->GetProjMgr()->OpenProj(QORA::UNIGINE::GuidOf(BimProjectGuid()), std::wstring())
            ->SetFloorConfig(L"");
        FloorMgr()->OnProjectReady(ProjGuid());
        // Bound through a component, the BIM project's floors join the scene project's floors.
        ASSERT_TRUE(BimReference());
        Proxy().bound = QStringList{BimProjectGuid()};
        FloorMgr()->OnBimProjBound(ProjGuid(), {BimProjectGuid()});
    }
};

TEST_F(FloorMatching, MatchesUnmatchesEditsAndSavesAndACancelLeavesTheStoredFloors) {
    OpenPanel();
    // Nothing matched yet: every real floor is its own custom floor.
    EXPECT_EQ(Names(FloorMgr()->GetAllFloorInfo()), (QStringList{"1F", "B1", "一层", "RF"}));
    ASSERT_EQ(FloorMatch().allMatchedProj(),
              (QJsonArray{QJsonObject{{"projName", "North"}}, QJsonObject{{"projName", "South"}}}));

    // 1F leaves its own custom floor and joins 一层 of the other model.
    ASSERT_EQ(CustomRow("1F"), 0);
    ClickItem("customFloor0");
    ASSERT_EQ(FloorMatch().floorModel().curMatchedFloors().size(), 1);
    ClickItem("unmatch0");
    ClickItem("modelProj0");
    EXPECT_FALSE(RealMatched("1F"));
    EXPECT_TRUE(RealMatched("B1"));
    ClickItem("customFloor" + QString::number(CustomRow("一层")));
    ClickItem("realFloor" + QString::number(RealRow("1F")));
    EXPECT_TRUE(RealMatched("1F"));
    const QJsonArray matched = FloorMatch().floorModel().curMatchedFloors();
    ASSERT_EQ(matched.size(), 2);
    EXPECT_EQ(matched.at(0).toObject().value("floorName"), "1F");
    EXPECT_EQ(matched.at(0).toObject().value("projName"), "North");

    // A new floor between, renamed; saving drops the floors left without real floors.
    TypeInto("floorNameField", "M1");
    ClickItem("floorAdd");
    EXPECT_EQ(CustomRow("M1"), CustomRow("一层") + 1);
    ClickItem("floorSave");
    EXPECT_FALSE(Item("floorMatchItem")->isVisible());
    const QList<TCustomFloorName> saved = FloorMgr()->GetMatchedFloorInfo();
    EXPECT_EQ(Names(saved), (QStringList{"B1", "一层", "RF"}));
    EXPECT_EQ(saved.at(1).mapping, (QMap<QString, QStringList>{{ModelGuid(0), {"1F"}}, {ModelGuid(1), {"一层"}}}));

    // Edits that are cancelled reach nothing.
    OpenPanel();
    EXPECT_EQ(CustomRow("1F"), -1);
    ClickItem("customFloor" + QString::number(CustomRow("B1")));
    ClickItem("floorRemove");
    EXPECT_EQ(CustomRow("B1"), -1);
    ClickItem("floorCancel");
    EXPECT_EQ(FloorMgr()->GetMatchedFloorInfo(), saved);

    // The project opened again shows the saved matching.
    FloorMgr()->OnProjectDeactivated(ProjGuid());
    FloorMgr()->OnProjectReady(ProjGuid());
    OpenPanel();
    ASSERT_EQ(CustomRow("一层"), 1);
    ClickItem("customFloor1");
    EXPECT_EQ(FloorMatch().floorModel().curMatchedFloors().size(), 2);
    ClickItem("modelProj0");
    EXPECT_TRUE(RealMatched("1F"));
}

TEST_F(FloorMatching, RemovedFloorsReleaseTheirRealFloorsUnlessAnotherFloorStillHoldsThem) {
    OpenPanel();
    ClickItem("modelProj0");
    // 1F matched a second time under B1: taking it from 1F keeps it matched.
    ClickItem("customFloor" + QString::number(CustomRow("B1")));
    EXPECT_TRUE(FloorMatch().addMatchedFloor(ModelGuid(0), "North", "1F"));
    ClickItem("customFloor" + QString::number(CustomRow("1F")));
    ClickItem("unmatch0");
    EXPECT_TRUE(RealMatched("1F"));
    ClickItem("customFloor" + QString::number(CustomRow("B1")));
    ClickItem("floorRemove");
    EXPECT_FALSE(RealMatched("1F"));
    EXPECT_FALSE(RealMatched("B1"));
    FloorMatch().setSelectedProjIndex(5);
    EXPECT_TRUE(FloorMatch().seletedProjFloor().isEmpty());
    FloorMatch().setSelectedProjIndex(0);
    ClickItem("floorCancel");
}

// Boxes on floors of the scene project taken as its own model.
class FloorTrees : public Floors {
protected:
    static QModelIndex Child(const QModelIndex& parent, const QString& name) {
        const QAbstractItemModel* model = parent.isValid() ? parent.model() : &FloorTree().model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data(Qt::UserRole + 1).toMap().value("name") == name) return index;
        }
        return QModelIndex();
    }
};

TEST_F(FloorTrees, MergesTheFloorsHearsEscapeAndEmptiesAtClose) {
    ShowPage(false);
    AddOnFloor(995, "1F", "土建", "墙", "砌体墙");
    AddOnFloor(1005, "1F", "土建", "板", "楼板");
    Proxy().bound = QStringList{ProjGuid()};

    QSignalSpy rebuilt(&FloorTree().model(), &Terrix::CFloorTreeModel::resetEnd);
    FloorTree().OnProjectReady();
    FloorMgr()->OnProjectReady(ProjGuid());
    ASSERT_TRUE(waitUntil([&] { return !rebuilt.isEmpty(); }, kFloorWaitMs));
    FloorMgr()->SetMatchedFloorInfo({{"一层", {{ProjGuid(), {"1F"}}}}});
    bool analysed = false;
    FloorMgr()->Cache().AddModels({ProjGuid()}, [&] { analysed = true; });
    ASSERT_TRUE(waitUntil([&] { return analysed; }, kFloorWaitMs));
    FloorTree().refresh();
    const QModelIndex walls = Child(Child(Child(Child(QModelIndex(), "一层"), "土建"), "墙"), "砌体墙");
    ASSERT_TRUE(walls.isValid());

    // Escape on the main window clears the tree's selection and goes on to the window.
    QSignalSpy cleared(&FloorTree().model(), &Terrix::CFloorTreeModel::clearSelected);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(BIZHUB::FindMainWindow(), &escape);
    EXPECT_EQ(cleared.count(), 1);

    // Closed, the tree is empty and deaf to the floors.
    FloorTree().OnProjectClosed();
    EXPECT_EQ(FloorTree().model().rowCount(), 0);
    FloorMgr()->SetMatchedFloorInfo({{"二层", {{ProjGuid(), {"1F"}}}}});
    FloorMgr()->OnProjectReady(ProjGuid());
    Frames(5);
    EXPECT_EQ(FloorTree().model().rowCount(), 0);
}

}  // namespace
