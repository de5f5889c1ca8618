// The move gizmo on a selected box dragged with the mouse, recorded as one
// undo step and undone; the gizmo kinds; "SETMANTYPE" and "REPOSITION".
#include <cmath>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/interaction/manipulator/IZKUNEditorManipulator.h"
#include "framework/kernel/ICommandMgr.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IMementoMgr.h"
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/biz/IEditorMementoMgr.h"
#include "plugins/biz/ISceneManipulatorMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/tests/SceneFixture.h"
#include "plugins/engine/api/ICompMgr.h"

using QORA::UNIGINE::IComp;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

struct TransformCounter : QORA::UNIGINE::ICompObserver {
    void OnTransfChanged(const QStringList&, bool before) override { ++(before ? befores : afters); }
    int befores = 0;
    int afters = 0;
};

class Manipulators : public BizScene {
protected:
    void TearDown() override {
        if (SceneMgr()) SceneMgr()->GetManipulatorMgr(true)->SetManipulatorType(BIZHUB::ISceneManipulatorMgr::None);
        BizScene::TearDown();
    }
    static BIZHUB::ISceneManipulatorMgr* Gizmos() { return SceneMgr()->GetManipulatorMgr(true).get(); }
};

TEST_F(Manipulators, DraggingTheMoveGizmosXAxisMovesTheBoxAlongXOnlyAsOneUndoStep) {
    IComp* box = AddBox(1000, 1000);
    ASSERT_NE(box, nullptr);
    Gizmos()->SetManipulatorType(BIZHUB::ISceneManipulatorMgr::Move);
    Click(TopOf(box));
    Frames();
    const CZKIMTransf before = box->GetTransf();
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox bounds;
    box->GetBorderBox(bounds);
    const CZKIMPosition centre = bounds.MiddlePt();
    // Along the X handle on screen, a little off the centre.
    const QPoint origin = PixelOf(centre);
    const QPointF along = QPointF(PixelOf(centre + CZKIMVector(1, 0, 0)) - origin);
    const QPointF unit = along / std::hypot(along.x(), along.y());
    const QPoint grip = origin + (unit * 30).toPoint();
    TransformCounter counter;
    Comps()->AddCompObserver(&counter, 5);
    auto* undo = dynamic_cast<BIZHUB::IEditorMementoMgr*>(QORA::GetFramework()->GetMgrObject("BIZUNDOREDOMGR"));
    ASSERT_NE(undo, nullptr);
    undo->SetEnable(true);
    undo->Clear();

    Move(grip, Qt::NoButton);
    Frames(5);
    EXPECT_TRUE(Gizmos()->IsManipulating());
    Press(grip);
    for (int step = 1; step <= 10; ++step) Move(grip + (unit * 10 * step).toPoint(), Qt::LeftButton);
    EXPECT_EQ(undo->GetUndoCount(), 0) << "an undo step before the drag ended";
    Release(grip + (unit * 100).toPoint());
    Comps()->RemoveCompObserver(&counter);
    // One undo step for the whole drag.
    EXPECT_EQ(undo->GetUndoCount(), 1);

    const CZKIMTransf after = box->GetTransf();
    const CZKIMVector moved = after.translation() - before.translation();
    EXPECT_GT(moved.GetX(), 1.0);
    EXPECT_NEAR(moved.GetY(), 0.0, 1e-6);
    EXPECT_NEAR(moved.GetZ(), 0.0, 1e-6);
    // The observers hear once that the drag begins, then after each step.
    EXPECT_EQ(counter.befores, 1);
    EXPECT_GE(counter.afters, 1);
    // The selection stays: the press went to the gizmo.
    std::set<std::wstring> selected;
    Selector()->GetSelection(selected);
    EXPECT_EQ(selected, Ids({box}));
    // Undo puts the box back where the drag began.
    EXPECT_TRUE(QORA::GetMementoMgr()->Undo());
    EXPECT_NEAR((box->GetTransf().translation() - before.translation()).len(), 0.0, 1e-6);
    undo->Clear();
    undo->SetEnable(false);
}

TEST_F(Manipulators, OnlyTheGizmoOfTheChosenKindShowsAndNoneOnAnEmptySelection) {
    IComp* box = AddBox(1000, 1000);
    ASSERT_NE(box, nullptr);
    Click(TopOf(box));
    // The pointer over the selected box is over the gizmo of each kind.
    for (int kind : {BIZHUB::ISceneManipulatorMgr::Rotate, BIZHUB::ISceneManipulatorMgr::Scale}) {
        SCOPED_TRACE(kind);
        Gizmos()->SetManipulatorType(kind);
        Move(TopOf(box) + QPoint(1, 0), Qt::NoButton);
        Frames();
        EXPECT_TRUE(Gizmos()->IsManipulating());
    }
    Gizmos()->SetManipulatorType(BIZHUB::ISceneManipulatorMgr::None);
    Move(TopOf(box), Qt::NoButton);
    EXPECT_FALSE(Gizmos()->IsManipulating());
    // An empty selection shows no gizmo.
    Gizmos()->SetManipulatorType(BIZHUB::ISceneManipulatorMgr::Move);
    Selector()->SelectComps({});
    Move(TopOf(box) + QPoint(1, 0), Qt::NoButton);
    EXPECT_FALSE(Gizmos()->IsManipulating());
}

TEST_F(Manipulators, SetManTypeShowsTheGizmoOnTheSelectedBoxAndRepositionMovesTheBox) {
    IComp* box = AddBox(1000, 1000);
    ASSERT_NE(box, nullptr);
    Click(TopOf(box));
    QORA::ICommandMgr* commands = QORA::GetFramework()->GetCommandMgr();
    ASSERT_TRUE(commands->Exec("SETMANTYPE", QStringLiteral("move")));
    Move(TopOf(box) + QPoint(1, 0), Qt::NoButton);
    Frames();
    EXPECT_TRUE(Gizmos()->IsManipulating());

    const CZKIMTransf before = box->GetTransf();
    ASSERT_TRUE(commands->Exec("REPOSITION", QVariant()));
    EXPECT_GT((box->GetTransf().translation() - before.translation()).len(), 1.0);
}

}  // namespace
