// The floor matching page over the working copy of a project whose two BIM
// models name their floors differently, saved into and read back from the
// store; the floor tree built from the floor manager, and a sub-category of a
// loaded BIM model chosen in it isolating its components in the engine view.
#include <QApplication>
#include <QKeyEvent>
#include <QQuickView>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTest>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/import/tests/PackageWriter.h"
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
#include "testing/TempDir.h"
#include "testing/db/TestValues.h"
#include "testing/db/ZkgCityBlock.h"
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
        const QList<BIZSHARED::FLOORINFO::TFloorRow> floors = FloorMatch().GetFloorModel()->getAllFloorRows();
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
    ASSERT_EQ(FloorMatch().GetFloorModel()->curMatchedFloors().size(), 1);
    ClickItem("unmatch0");
    ClickItem("modelProj0");
    EXPECT_FALSE(RealMatched("1F"));
    EXPECT_TRUE(RealMatched("B1"));
    ClickItem("customFloor" + QString::number(CustomRow("一层")));
    ClickItem("realFloor" + QString::number(RealRow("1F")));
    EXPECT_TRUE(RealMatched("1F"));
    const QJsonArray matched = FloorMatch().GetFloorModel()->curMatchedFloors();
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
    EXPECT_EQ(FloorMatch().GetFloorModel()->curMatchedFloors().size(), 2);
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

// A BIM project whose model is a generated city block: buildings of the floors F1 and F2, each floor with
// four outer walls and a slab. Made and loaded into the scene once for the program.
struct CityBim {
    QString guid, model;
};

class FloorIsolation : public Floors {
protected:
    void SetUp() override {
        Floors::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(City().guid.isEmpty()) << "no BIM project of a city block";
        ASSERT_FALSE(CityComps().isEmpty()) << "the city block's components are not loaded";
        Proxy().bound = QStringList{City().guid};
        QSignalSpy rebuilt(&FloorTree().model(), &Terrix::CFloorTreeModel::resetEnd);
        FloorTree().OnProjectReady();
        FloorMgr()->OnProjectReady(ProjGuid());
        ASSERT_TRUE(waitUntil([&] { return !rebuilt.isEmpty(); }, kFloorWaitMs));
        FloorMgr()->SetMatchedFloorInfo({{"F1", {{City().model, {"F1"}}}}, {"F2", {{City().model, {"F2"}}}}});
        bool analysed = false;
        FloorMgr()->Cache().AddModels({City().model}, [&] { analysed = true; });
        ASSERT_TRUE(waitUntil([&] { return analysed; }, kFloorWaitMs));
        FloorTree().refresh();
        ASSERT_TRUE(Row("F1").isValid() && Row("F2").isValid()) << "the floor tree has the model's floors";
    }
    void TearDown() override {
        FloorTree().OnProjectClosed();
        if (ZKSmartUnigine::IZKUNContext* draw = Terrix::FindDrawContext())
            draw->GetSceneManager()->SetPatchTransparent(false);
        for (IComp* comp : CityComps()) {
            comp->SetSelected(false);
            comp->ClearColor();
        }
        Floors::TearDown();
    }

    static const CityBim& City() {
        static TempDir root{"cards-city-root"}, inputs{"cards-city-inputs"};
        static CityBim made;
        if (!made.guid.isEmpty()) return made;
        ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        const ZKSmartFormat::SZKFTGuid guid = ZKSmartDB::testing::TestGuid(kCityProject);
        ZKSmartDB::IZKDBProj* bim = db->CreateProj(guid, L"City", L"BIM", {}, root.wide());
        ImportTest::SPackageFiles files;
        files.comps = ZKSmartDB::testing::SZkgCityBlock().Components();
        const std::wstring package = ImportTest::PackFolder(ImportTest::WritePackageFiles(inputs, "block", files));
        ZKSmartDB::IZKDBProj* model =
            bim ? bim->GetBimMgr()->CreateBimProj(package, ZKSmartDB::SZKDBImptZkgOpt(), L"MODEL") : nullptr;
        const QString text = QString::fromStdWString(guid.GetText());
        if (!model || !db->SaveChange() || !BizScene::LoadProject(text, QString::fromStdWString(root.wide())))
            return made;
        made = {text, QString::fromStdWString(model->GetGuid().GetText())};
        return made;
    }
    static QList<IComp*> CityComps() {
        QList<IComp*> comps;
        Comps()->GetChildComps(City().guid, comps);
        return comps;
    }
    static IComp* CityComp(const QString& floor, const QString& name) {
        for (IComp* comp : CityComps())
            if (comp->GetFloor() == floor && comp->GetName() == name) return comp;
        return nullptr;
    }
    // The row of the floor tree, by the names from the floor down; invalid without one.
    static QModelIndex Row(const QString& floor, const QStringList& below = {}) {
        QModelIndex at;
        for (const QString& name : QStringList{floor} + below) {
            const QModelIndex parent = at;
            at = QModelIndex();
            const QAbstractItemModel& model = FloorTree().model();
            for (int row = 0; row < model.rowCount(parent); ++row)
                if (model.index(row, 0, parent).data(Qt::UserRole + 1).toMap().value("name") == name)
                    at = model.index(row, 0, parent);
            if (!at.isValid()) return at;
        }
        return at;
    }
    static QModelIndex CurrentRow() {
        return Item("floorTreeView")->property("currentIndex").value<QModelIndex>();
    }
    // The row of the tree shown with the text; null for none.
    static QQuickItem* ShownRow(const QString& text) {
        QList<QQuickItem*> items{Item("floorTreeView")};
        while (!items.isEmpty()) {
            QQuickItem* item = items.takeFirst();
            if (item->isVisible() && item->property("text").toString() == text && item->width() > 0) return item;
            items += item->childItems();
        }
        return nullptr;
    }
    static void ClickRow(const QString& text) {
        QQuickItem* row = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (row = ShownRow(text)) != nullptr; }, kFloorWaitMs)) << text.toStdString();
        QTest::mouseClick(&Page(), Qt::LeftButton, Qt::NoModifier,
                          row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    }
    // Moves the tree's current row down to the row of that name, below the current one.
    static void KeyDownTo(const QString& name) {
        for (int step = 0; step < 10 && CurrentRow().data(Qt::UserRole + 1).toMap().value("name") != name; ++step)
            QTest::keyClick(&Page(), Qt::Key_Down);
        ASSERT_EQ(CurrentRow().data(Qt::UserRole + 1).toMap().value("name").toString(), name);
    }
    static ZKSmartUnigine::IZKUNEngineMgr* Engine() { return Terrix::FindEngineMgr(); }
    // The camera south of the wall, looking north at the middle of its south face at that height.
    static QPoint LookAtSouthFace(IComp* wall, double height) {
        ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
        wall->GetBorderBox(box);
        const CZKIMPosition face(box.MiddlePt().GetX(), box.LowPt().GetY(), height);
        Engine()->SetCameraPosition(CZKIMPosition(face.GetX(), face.GetY() - 40, height));
        Engine()->SetCameraDirection(ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 1, 0),
                                     ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 0, 1));
        Frames(5);
        return PixelOf(face);
    }

    // The pixel once it stayed the same over a few frames.
    static QColor SteadyPixel(const QPoint& at) {
        QColor last;
        int steady = 0;
        EXPECT_TRUE(waitUntil(
            [&] {
                Frames(1);
                const QColor now = Pixel(at);
                steady = now == last ? steady + 1 : 0;
                last = now;
                return steady >= 3;
            },
            kFloorWaitMs));
        return last;
    }

    static constexpr int kCityProject = 35;
};

int Distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST_F(FloorIsolation, ASubCategoryChosenInTheTreeIsolatesItsComponentsAndTheCameraFramesThem) {
    IComp* lowWall = CityComp("F1", "B0_0南墙");
    IComp* highWall = CityComp("F2", "B0_0南墙");
    ASSERT_TRUE(lowWall && highWall);
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox wallBox;
    lowWall->GetBorderBox(wallBox);
    const double lowHeight = wallBox.MiddlePt().GetZ(), highHeight = lowHeight + 3.0;
    // Both floors' walls in the model's colours.
    ShowPage(false);
    const QPoint lowAt = LookAtSouthFace(lowWall, lowHeight);
    const QColor lowBefore = SteadyPixel(lowAt);
    const QPoint highAt = LookAtSouthFace(highWall, highHeight);
    const QColor highBefore = SteadyPixel(highAt);
    EXPECT_LT(Distance(lowBefore, highBefore), 30) << lowBefore.name().toStdString() << highBefore.name().toStdString();

    // A floor row isolates nothing: every component turns translucent white; the camera stays.
    ShowPage(true);
    ClickItem("sideTab4");
    const CZKIMPosition before = Engine()->GetCameraPosition();
    ClickRow("F1");
    for (IComp* comp : CityComps()) {
        EXPECT_FALSE(comp->IsSelected());
        EXPECT_EQ(comp->GetColor(), QColor(255, 255, 255, 45));
    }
    EXPECT_LT((Engine()->GetCameraPosition() - before).len(), 1e-6) << "no flight to an empty box";

    // The walls of F1, reached with the keys, isolated by a click.
    QTest::keyClick(&Page(), Qt::Key_Right);
    KeyDownTo("土建");
    QTest::keyClick(&Page(), Qt::Key_Right);
    KeyDownTo("墙");
    QTest::keyClick(&Page(), Qt::Key_Right);
    ClickRow("外墙");
    ASSERT_EQ(CurrentRow(), Row("F1", {"土建", "墙", "外墙"}));
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox chosenBox;
    QSet<QString> chosen;
    for (IComp* comp : CityComps()) {
        const bool wanted = comp->GetFloor() == "F1" && comp->GetMainType() == "墙";
        EXPECT_EQ(comp->IsSelected(), wanted) << comp->GetName().toStdString();
        EXPECT_EQ(comp->GetColor().isValid(), !wanted) << comp->GetName().toStdString();
        if (!wanted) EXPECT_EQ(comp->GetColor(), QColor(255, 255, 255, 45));
        ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox own;
        if (wanted && comp->GetBorderBox(own)) chosenBox.AddBox(own), chosen.insert(comp->GetGuid());
    }
    EXPECT_EQ(chosen.size(), 16) << "four walls of each of the four buildings";
    // The camera flew to them: the middle of their box at the view's middle.
    EXPECT_GT((Engine()->GetCameraPosition() - before).len(), 1.0);
    const QPoint middle = PixelOf(chosenBox.MiddlePt());
    EXPECT_LT((middle - Widget()->rect().center()).manhattanLength(), 40) << middle.x() << "," << middle.y();

    // On screen the others let the view through; the chosen walls look otherwise, and
    // unselected again they show their own colours.
    ShowPage(false);
    const QColor lowAfter = SteadyPixel(LookAtSouthFace(lowWall, lowHeight));
    const QColor highAfter = SteadyPixel(LookAtSouthFace(highWall, highHeight));
    EXPECT_GT(Distance(highAfter, highBefore), 60) << highAfter.name().toStdString() << highBefore.name().toStdString();
    EXPECT_GT(Distance(lowAfter, highAfter), 60) << lowAfter.name().toStdString() << highAfter.name().toStdString();
    lowWall->SetSelected(false);
    const QColor lowOwn = SteadyPixel(LookAtSouthFace(lowWall, lowHeight));
    EXPECT_LT(Distance(lowOwn, lowBefore), 30) << lowOwn.name().toStdString() << lowBefore.name().toStdString();
}

}  // namespace
