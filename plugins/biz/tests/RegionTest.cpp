// Rectangle and polygon regions picked on the boxes' tops with the mouse.
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/biz/IRegionActor.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/tests/SceneFixture.h"
#include "plugins/engine/api/ICompMgr.h"

using QORA::UNIGINE::IComp;

namespace {

// Keeps empty lists as well, because an empty list is how the actor tells that a shown region is
// gone.
struct RecordingRegionObserver : BIZHUB::IRegionObserver {
    void OnRegionPicked(const QList<CZKIMPosition>& points) override { picked.append(points); }
    void OnRegionEnd() override { ++ends; }
    QList<QList<CZKIMPosition>> picked;
    int ends = 0;
};

class Regions : public BizScene {
protected:
    void SetUp() override {
        BizScene::SetUp();
        // A fatal failure in the base SetUp returns only from that function; going on would use
        // managers that may not exist.
        if (HasFatalFailure()) return;
        actor = SceneMgr()->GetRegionActor();
        actor->AddObserver(&observer);
    }
    void TearDown() override {
        // Null if SetUp stopped early. The observer is a member of the test object, so it has to
        // be removed before that object dies.
        if (actor) {
            actor->StopRegion(false);
            actor->RemoveObserver(&observer);
        }
        BizScene::TearDown();
    }
    // Allows 0.3 units, since the mouse hits whole pixels and not the exact point.
    static void ExpectNear(const CZKIMPosition& a, const CZKIMPosition& b) {
        EXPECT_NEAR(a.GetX(), b.GetX(), 0.3);
        EXPECT_NEAR(a.GetY(), b.GetY(), 0.3);
        EXPECT_NEAR(a.GetZ(), b.GetZ(), 0.3);
    }
    std::shared_ptr<BIZHUB::IRegionActor> actor;
    RecordingRegionObserver observer;
};

TEST_F(Regions, ARectangleDraggedFromOneBoxToAnotherIsReportedAsItsClosedOutline) {
    IComp* first = AddBox(995, 1000);
    IComp* second = AddBox(1008, 1006);
    ASSERT_TRUE(first && second);
    // Set to 1 so that both the change to 2 and the return to 1 after Escape can be seen.
    Selector()->SetSelectMode(1);
    actor->StartRegion(BIZHUB::IRegionActor::Rectangle);
    EXPECT_EQ(Selector()->GetSelectMode(), 2);
    EXPECT_EQ(actor->GetRegionKind(), BIZHUB::IRegionActor::Rectangle);

    Press(TopOf(first));
    EXPECT_TRUE(actor->HasRegionPoints());
    Move(TopOf(second), Qt::LeftButton);
    Release(TopOf(second));
    ASSERT_EQ(observer.picked.size(), 1);
    const QList<CZKIMPosition> outline = observer.picked.first();
    // Four corners and the first one again.
    ASSERT_EQ(outline.size(), 5);
    // Corner 0 is the press and corner 2 the release; the other two are derived from them, about
    // (995, 1006) and (1008, 1000).
    ExpectNear(outline[0], CZKIMPosition(995, 1000, 4));
    ExpectNear(outline[2], CZKIMPosition(1008, 1006, 4));
    EXPECT_EQ(outline[4], outline[0]);
    // The sides run along the view's horizontal across direction (x here) and across it.
    EXPECT_NEAR(outline[1].GetY(), outline[2].GetY(), 1e-6);
    // Far stricter than ExpectNear, because these corners are computed and not picked.
    EXPECT_NEAR(outline[3].GetX(), outline[2].GetX(), 1e-6);

    // Escape discards the shown rectangle, ends the region and gives the selector its mode back.
    Key(Qt::Key_Escape);
    ASSERT_EQ(observer.picked.size(), 2);
    EXPECT_TRUE(observer.picked.last().isEmpty());
    EXPECT_EQ(observer.ends, 1);
    EXPECT_EQ(Selector()->GetSelectMode(), 1);
    EXPECT_EQ(actor->GetRegionKind(), BIZHUB::IRegionActor::NoRegion);
    // The selector is shared by all tests, so its mode is put back.
    Selector()->SetSelectMode(0);
}

TEST_F(Regions, APolygonIsReportedOnEnterOnceItHasThreePoints) {
    IComp* a = AddBox(995, 998);
    IComp* b = AddBox(1008, 998);
    IComp* c = AddBox(1002, 1008);
    ASSERT_TRUE(a && b && c);
    actor->StartRegion(BIZHUB::IRegionActor::Polygon);
    Click(TopOf(a));
    Click(TopOf(b));
    Key(Qt::Key_Return);
    // Two points are no polygon yet: Enter reports nothing but keeps them, as the third click
    // completes the same polygon.
    EXPECT_TRUE(observer.picked.isEmpty());
    // A click on nothing adds no point.
    Click(PixelOf(CZKIMPosition(975, 1030, 0)));
    Click(TopOf(c));
    Key(Qt::Key_Return);
    ASSERT_EQ(observer.picked.size(), 1);
    const QList<CZKIMPosition> polygon = observer.picked.first();
    // Unlike the rectangle, the polygon doesn't repeat its first point.
    ASSERT_EQ(polygon.size(), 3);
    ExpectNear(polygon[0], CZKIMPosition(995, 998, 4));
    ExpectNear(polygon[1], CZKIMPosition(1008, 998, 4));
    ExpectNear(polygon[2], CZKIMPosition(1002, 1008, 4));
    // The next press starts afresh and says the shown polygon is gone.
    Click(TopOf(a));
    ASSERT_EQ(observer.picked.size(), 2);
    EXPECT_TRUE(observer.picked.last().isEmpty());
    // Starting NoRegion stops the polygon without OnRegionEnd, whereas Escape sends it.
    actor->StartRegion(BIZHUB::IRegionActor::NoRegion);
    EXPECT_EQ(observer.ends, 0);
}

}  // namespace
