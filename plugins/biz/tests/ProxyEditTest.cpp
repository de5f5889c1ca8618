// Component edits undone and redone through the kernel's memento manager; the
// project tree's check states hiding components; the project's preview image;
// the proxy's BIM information helper.
#include <QImage>
#include <QStandardItemModel>
#include <QVector3D>

#include <list>
#include <map>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "framework/kernel/IMementoMgr.h"
#include "plugins/biz/IBimInfoHelper.h"
#include "plugins/biz/tests/ProxyTabFixture.h"
#include "plugins/engine/api/ICompVisibleMgr.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"

namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::translate_transf;

// Upper limit for waits on a screen pixel: the engine redraws some time after a call returns, so a
// pixel can't be compared at once.
constexpr int kRedrawMs = 20000;

// Every component of the project with its transform and whether its stored row is removed.
struct SState {
    // Keyed by GUID, so two snapshots compare equal whatever order the components were listed in.
    std::map<QString, std::pair<CZKIMTransf, bool>> comps;
    bool operator==(const SState& other) const { return comps == other.comps; }
};

// The state sits in a map under the role UserRole + 1, not in Qt's own check role. A missing map
// or key also reads as 0, so 0 alone doesn't prove that a state was stored.
int TreeState(const QStandardItemModel& model, const QModelIndex& index) {
    return model.data(index, Qt::UserRole + 1).toMap().value("checkStat").toInt();
}

}  // namespace

TEST_F(ProxyTab, TwentyEditsAreUndoneAndRedoneToWhereTheyStarted) {
    const QString project = ServiceProject({QVector3D(-5, 0, 0), QVector3D(-5, 3, 0)});
    ASSERT_FALSE(project.isEmpty());
    ASSERT_TRUE(OpenAndWait(project));
    // -1 stands for recording switched off, as against 0 for switched on with no steps.
    EXPECT_EQ(Undo()->GetUndoCount(), -1) << "recording is off";
    Undo()->SetEnable(true);
    // Takes the transform from the engine's component and the removed flag from the database, so a
    // comparison covers both sides of an edit.
    const auto state = [&] {
        SState s;
        QStringList all = CompsOf(project);
        for (const QString& guid : all) {
            ZKSmartFormat::SZKFTGuid record;
            record.SetText(guid.toStdWString());
            s.comps[guid] = {Comps()->GetComp(guid)->GetTransf(), Db()->IsCompRemoved(record)};
        }
        return s;
    };
    const SState start = state();
    // Taken before the first edit; once all steps are undone the view has to show this colour
    // again.
    const QColor startPixel = EnginePixel(EngineCentre());

    QStringList added;
    // The remainder of step by 3 picks the edit: 7 adds (steps 0, 3 ... 18), 7 moves (1, 4 ... 19)
    // and 6 deletes (2, 5 ... 17). An add comes before each delete, so the project doesn't run out
    // of components.
    for (int step = 0; step < 20; ++step) {
        // Listed anew in each step, because the steps before have added and deleted components.
        const QStringList now = CompsOf(project);
        if (step % 3 == 0) {
            // The y coordinate follows the step, -3, 0, 3 and so on up to 15, so no two added
            // boxes start at the same place.
            QORA::UNIGINE::IComp* box =
                Comps()->CreateBoxComp(project, CZKIMVector(1, 1, 1), translate_transf({-5, -3.0 + step, 2}), true);
            ASSERT_NE(box, nullptr);
            Undo()->PushAdd({box->GetGuid().toStdWString()});
        } else if (step % 3 == 1) {
            std::set<std::wstring> moved;
            for (const QString& guid : now) moved.insert(guid.toStdWString());
            // Pushed before the move, unlike the add and the delete, which are pushed after the
            // edit: undo has to bring back the transforms from before it, and afterwards they
            // would be overwritten.
            Undo()->PushCurrentTransforms(moved);
            Comps()->TransformComps(now, translate_transf({0, 0, 0.5}), true, true);
        } else {
            const QString last = now.last();
            Comps()->DeleteComps({last}, true);
            Undo()->PushDelete({last.toStdWString()});
        }
    }
    EXPECT_EQ(Undo()->GetUndoCount(), 20);
    const SState end = state();
    // Without a difference here the comparisons after undo and redo would prove nothing.
    ASSERT_FALSE(end == start);

    // Goes through the kernel's manager, while the steps were pushed to the business plug-in's
    // manager, so the link between the two is tested as well.
    for (int step = 0; step < 20; ++step) EXPECT_TRUE(QORA::GetMementoMgr()->Undo());
    EXPECT_EQ(Undo()->GetRedoCount(), 20);
    // Equality needs the same GUIDs too: an undone add must leave the listing, and an undone
    // delete must return under its old GUID.
    EXPECT_TRUE(state() == start);
    EXPECT_TRUE(waitUntil([&] { return EnginePixel(EngineCentre()) == startPixel; }, kRedrawMs));
    for (int step = 0; step < 20; ++step) EXPECT_TRUE(QORA::GetMementoMgr()->Redo());
    EXPECT_TRUE(state() == end);

    Undo()->PushAdd({});
    EXPECT_EQ(Undo()->GetUndoCount(), 20) << "an empty add is no step";
    // Leaves one step to redo, so that the next push has a branch to cut.
    QORA::GetMementoMgr()->Undo();
    Undo()->PushCurrentTransforms({CompsOf(project).first().toStdWString()});
    EXPECT_EQ(Undo()->GetRedoCount(), 0) << "a new step cuts the redo branch";
    // Recording is still on, so the cleared count is 0, not -1. Switching it off afterwards gives
    // the next test the state this one found, as the plug-ins stay loaded between tests.
    Undo()->Clear();
    EXPECT_EQ(Undo()->GetUndoCount(), 0);
    Undo()->SetEnable(false);
    EXPECT_EQ(Undo()->GetUndoCount(), -1);
}

TEST_F(ProxyTab, UncheckingTreeItemsHidesTheirComponentsInTheEngine) {
    const QString project = ServiceProject({});
    ASSERT_FALSE(project.isEmpty());
    ASSERT_TRUE(OpenAndWait(project));
    // A box over the top of the red box, above the middle of the view.
    ASSERT_TRUE(FaceTheRedBox());
    // Widget y grows downwards, so subtracting 100 gives a point above the centre.
    const QPoint onBox = EngineCentre() - QPoint(0, 100);
    QORA::UNIGINE::IComp* wall = Comps()->CreateBoxComp(project, CZKIMVector(2, 2, 2), translate_transf({-5, 0, 0}), true);
    ASSERT_NE(wall, nullptr);
    const QStringList comps{wall->GetGuid()};
    // The same name as the SysName of the "Walls" item below; this is what ties the tree item to
    // the component.
    Comps()->SetCompsType("Type_Wall", comps, true);
    // Black means that nothing is drawn there. The box has to show first, or the check for black
    // at the end would pass without any hiding.
    ASSERT_TRUE(waitUntil([&] { return EnginePixel(onBox) != QColor(0, 0, 0); }, kRedrawMs));

    TempDir files("proxy-tree");
    // "x" is no number and has to load as state 0; the other values are kept as written.
    files.write("tree.xml",
                "<Tree><Item Name=\"Building\" SysName=\"Building\" Image=\"b.png\" visible=\"1\">"
                "<Item Name=\"Walls\" SysName=\"Type_Wall\" Image=\"w.png\" visible=\"2\"/>"
                "<Item Name=\"Slabs\" SysName=\"Type_Slab\" visible=\"x\"/></Item>"
                "<Item Name=\"Site\" SysName=\"Type_Site\" visible=\"2\"/></Tree>");
    QStandardItemModel model;
    Proxy()->LoadProjectTree(&model, QString::fromStdString(files.file("tree.xml")));
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex building = model.index(0, 0);
    const QModelIndex walls = model.index(0, 0, building);
    const QModelIndex slabs = model.index(1, 0, building);
    EXPECT_EQ(TreeState(model, building), 1);
    EXPECT_EQ(TreeState(model, walls), 2);
    EXPECT_EQ(TreeState(model, slabs), 0);
    const QVariantMap wallsMap = model.data(walls, Qt::UserRole + 1).toMap();
    EXPECT_EQ(wallsMap.value("id"), "Type_Wall");
    EXPECT_TRUE(wallsMap.value("image").toString().endsWith("/ProjImages/w.png"));

    std::list<QStandardItem*> leaves;
    Proxy()->SetItemCheckState(&model, slabs, 2, leaves);
    EXPECT_EQ(leaves, std::list<QStandardItem*>{model.itemFromIndex(slabs)});
    // The parent follows its children: with Walls at 2 already, setting Slabs to 2 lifts Building
    // from 1 to 2.
    EXPECT_EQ(TreeState(model, building), 2) << "both children checked";

    // As the editor does: the unchecked leaves' component types leave the engine.
    leaves.clear();
    // Set on a parent, the state goes down to the leaves, which are reported in tree order.
    Proxy()->SetItemCheckState(&model, building, 0, leaves);
    EXPECT_EQ(leaves, std::list<QStandardItem*>({model.itemFromIndex(walls), model.itemFromIndex(slabs)}));
    EXPECT_EQ(TreeState(model, walls), 0);
    QORA::UNIGINE::ICompVisibleMgr* visibility = Proxy()->GetCurProject()->GetCompVisibleMgr();
    // The tree only reports the leaves; hiding is a separate call, made with the component type in
    // "id" and not with a component's GUID.
    for (QStandardItem* leaf : leaves)
        visibility->SetCompVisible(leaf->data(Qt::UserRole + 1).toMap().value("id").toString(), false);
    EXPECT_FALSE(Comps()->GetComp(comps[0])->IsVisible());
    EXPECT_TRUE(waitUntil([&] { return EnginePixel(onBox) == QColor(0, 0, 0); }, kRedrawMs));

    leaves.clear();
    Proxy()->SetItemCheckState(&model, walls, 1, leaves);
    EXPECT_EQ(TreeState(model, building), 0) << "one partly checked child of two counts as unchecked";
}

TEST_F(ProxyTab, TheProjectImageHasTheRequestedSize) {
    const QString project = ServiceProject({QVector3D(-5, 0, 0)});
    ASSERT_FALSE(project.isEmpty());
    ASSERT_TRUE(OpenAndWait(project));
    ZKSmartDB::IZKDBProj* db = Proxy()->GetCurProject()->GetProject();
    // One wide and one tall size, so a swap of width and height would show. The last one is also
    // what the zero-width check expects to find.
    for (const QSize size : {QSize(310, 167), QSize(120, 300)}) {
        Proxy()->RenderProjectImage(project, size.width(), size.height());
        const QImage image(QString::fromStdWString(db->GetImagePath()));
        EXPECT_EQ(image.size(), size);
    }
    // A width of 0 must leave the earlier 120 x 300 image in place.
    Proxy()->RenderProjectImage(project, 0, 100);
    EXPECT_EQ(QImage(QString::fromStdWString(db->GetImagePath())).size(), QSize(120, 300)) << "no image of no width";
}

TEST_F(ProxyTab, HandsOutItsOwnBimInformationHelper) {
    BIZHUB::IBimInfoHelper* helper = Proxy()->GetBimInfoHelper();
    ASSERT_NE(helper, nullptr);
    // Repeated calls give the same object, not a new one for each caller.
    EXPECT_EQ(Proxy()->GetBimInfoHelper(), helper);
    EXPECT_EQ(helper->GetCodeKind("SLSG"), 2);
}
