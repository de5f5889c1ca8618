// Creation of folders and primitive shapes, each shown in the engine.
#include <QPoint>

#include <functional>

#include "core/db/model/CZKDBMod.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/tests/CompFixture.h"
#include "testing/db/TestValues.h"

namespace CompTest {
namespace {

using ZKSmartDB::testing::Translation;

// Adds only the outline helper to the fixture. The tests create through mgr and then read what the
// observer heard. Take also empties the observer, so each check sees only the announcements since
// the previous one.
class ShapesTest : public CompFixture {
protected:
    // The footprint points with the border's bottom as their height.
    QList<CZKIMPosition> Outline(IComp* comp)
    {
        // The points' own heights are dropped, because the height of a footprint is kept in
        // bottom. Points given at heights 5, 7 and 9 therefore all come back at 5.
        ZKSmartPyramid::SZKTLBorderInfo border;
        comp->GetLocalBorderInfo(border);
        QList<CZKIMPosition> points;
        for (const CZKIMPosition& p : border.border) points.append(CZKIMPosition(p.GetX(), p.GetY(), border.bottom));
        return points;
    }
};

TEST_F(ShapesTest, FoldersAreEmptyComponentsWithNewGuids)
{
    // The last argument decides whether the new component is announced. One folder is made each
    // way, so that the single entry expected at the end can only be the first one's.
    IComp* first = mgr->CreateFolderComp(ProjGuid(), true);
    IComp* second = mgr->CreateFolderComp(ProjGuid(), false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->GetGuid(), second->GetGuid());
    // The text form is 32 hex digits and 4 hyphens, without braces, in lower case.
    EXPECT_EQ(first->GetGuid().size(), 36);
    EXPECT_EQ(first->GetGuid(), first->GetGuid().toLower());
    for (IComp* folder : {first, second}) {
        EXPECT_TRUE(folder->IsFolder());
        EXPECT_EQ(folder->GetName(), "");
        EXPECT_TRUE(folder->GetAssGuids().isEmpty());
        EXPECT_EQ(mgr->GetComp(folder->GetGuid()), folder);
    }
    EXPECT_EQ(observer.Take(), QStringList{"Added(" + ProjGuid() + "|" + first->GetGuid() + ")"});
}

TEST_F(ShapesTest, NothingIsMadeForAProjectThatIsNotLoaded)
{
    const QString unknown = Text(99);
    const QString notLoaded = "project " + unknown + " is not loaded";
    // Each row holds a call that runs only when the loop reaches it. The polyline row for the
    // unknown project passes a point, so the project is the only thing wrong with it. The last row
    // uses the loaded project and fails on its empty list.
    const struct {
        std::function<IComp*()> create;
        QString reason;
    } cases[] = {
        {[&] { return mgr->CreateFolderComp(unknown, true); }, notLoaded},
        {[&] { return mgr->CreateBoxComp(unknown, CZKIMVector(1, 1, 1), CZKIMTransf(), true); }, notLoaded},
        {[&] { return mgr->CreateSphereComp(unknown, CZKIMTransf()); }, notLoaded},
        {[&] { return mgr->CreatePolylineComp(unknown, {CZKIMPosition(0, 0, 0)}, true); }, notLoaded},
        {[&] { return mgr->CreatePlaneCompBySelectedPoint(unknown, Text(1), QPoint(1, 1), true); }, notLoaded},
        {[&] { return mgr->CreatePolylineComp(ProjGuid(), {}, true); }, "a polyline needs points"},
    };
    // The reason is read straight after its own call, because the next failure replaces it.
    for (const auto& c : cases) {
        EXPECT_EQ(c.create(), nullptr);
        EXPECT_EQ(mgr->LastError(), c.reason);
    }
    // A success leaves the reason of the last failure.
    ASSERT_NE(mgr->CreateFolderComp(ProjGuid(), false), nullptr);
    EXPECT_EQ(mgr->LastError(), "a polyline needs points");
    // Empties the observer, so that the last check speaks only of the query below. Asking for the
    // components of an unloaded project leaves the list empty and announces nothing.
    observer.Take();
    QList<IComp*> comps;
    mgr->GetAllComps(unknown, comps, {});
    EXPECT_TRUE(comps.isEmpty());
    EXPECT_TRUE(observer.Take().isEmpty());
}

TEST_F(ShapesTest, ABoxIsPlacedAndShown)
{
    // Made with false, so nothing is announced. The announcing form is tried at the end of the
    // test.
    IComp* box = mgr->CreateBoxComp(ProjGuid(), CZKIMVector(2, 4, 6), Translation(10, 0, 0), false);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(observer.Take().isEmpty());
    const std::vector<ZKSmartDB::CZKDBMod*> mods = ModsOf(box);
    ASSERT_EQ(mods.size(), 1u);
    EXPECT_EQ(mods[0]->GetType(), L"PRIMITIVES");
    EXPECT_GT(ShownNodes(mods[0]), 0u);
    EXPECT_EQ(box->GetTransf(), Translation(10, 0, 0));
    CZKIMBoundingBox bounds;
    ASSERT_TRUE(box->GetBorderBox(bounds));
    // The box is 6 high and moved by 10 along x only, so its extent in z stays 6 wherever it
    // stands.
    EXPECT_NEAR(bounds.HighPt().GetZ() - bounds.LowPt().GetZ(), 6, 1e-9);

    mgr->CreateBoxComp(ProjGuid(), CZKIMVector(1, 1, 1), CZKIMTransf(), true);
    EXPECT_EQ(observer.Take().size(), 1);
}

TEST_F(ShapesTest, ACopiedShapeIsShownByAnObjectOfItsOwn)
{
    // The two rows cover both ways a shape gets its place: the box by a transform that moves it 10
    // along x, the polygon by points that already lie at height 1.
    const struct {
        const char* name;
        std::function<IComp*()> create;
    } cases[] = {
        {"box", [&] { return mgr->CreateBoxComp(ProjGuid(), CZKIMVector(2, 4, 6), Translation(10, 0, 0), false); }},
        {"polygon",
         [&] {
             return mgr->CreatePolylineComp(
                 ProjGuid(), {CZKIMPosition(0, 0, 1), CZKIMPosition(8, 0, 1), CZKIMPosition(8, 8, 1)}, false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IComp* source = c.create();
        ASSERT_NE(source, nullptr);
        const QMap<QString, IComp*> copies = mgr->CloneComps({source->GetGuid()}, false);
        // Asserted before first() is called, which must not be used on an empty map.
        ASSERT_EQ(copies.size(), 1);
        IComp* copy = copies.first();
        const std::vector<ZKSmartDB::CZKDBMod*> mods = ModsOf(copy);
        ASSERT_EQ(mods.size(), 1u);
        EXPECT_EQ(mods[0]->GetType(), L"PRIMITIVES");
        // A copy that shared the scene object of its source would give the same pointer here.
        EXPECT_NE(mods[0], ModsOf(source).front());
        EXPECT_GT(ShownNodes(mods[0]), 0u);
        EXPECT_EQ(copy->GetTransf(), source->GetTransf());
        CZKIMBoundingBox sourceBounds, copyBounds;
        ASSERT_TRUE(source->GetBorderBox(sourceBounds));
        ASSERT_TRUE(copy->GetBorderBox(copyBounds));
        // Equal corners as well as equal transforms: the copy lies exactly on its source, without
        // an offset.
        EXPECT_EQ(copyBounds.LowPt(), sourceBounds.LowPt());
        EXPECT_EQ(copyBounds.HighPt(), sourceBounds.HighPt());
    }
}

TEST_F(ShapesTest, ASphereIsPlacedByItsSceneObjectAndNeverAnnounced)
{
    // There is no announce argument here, unlike for the box. The sphere is silent but can still
    // be found by its guid.
    IComp* sphere = mgr->CreateSphereComp(ProjGuid(), Translation(0, 0, 3));
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(observer.Take().isEmpty());
    EXPECT_EQ(mgr->GetComp(sphere->GetGuid()), sphere);
    const std::vector<ZKSmartDB::CZKDBMod*> mods = ModsOf(sphere);
    ASSERT_EQ(mods.size(), 1u);
    // The placement is read from the scene object, not from the component as in the box test.
    EXPECT_EQ(mods[0]->GetTransf(), Translation(0, 0, 3));
    EXPECT_GT(ShownNodes(mods[0]), 0u);
}

TEST_F(ShapesTest, PolygonsLieAtTheFirstHeightAndCloseBeyondATenth)
{
    struct Case {
        const char* name;
        QList<CZKIMPosition> points;
        QList<CZKIMPosition> outline;
    };
    // The first point sets the height of the whole outline, so 5, 7, 9 becomes 5, 5, 5. A copy of
    // the first point is appended when the last one is more than a tenth away. In the first row
    // the gap is 10 in x, so four points result. In the second, gaps of 0.05 and 0.08 leave the
    // outline as it is. In the third, x is within the limit but y is 3 away, which is enough to
    // close it.
    const Case cases[] = {
        {"open in x",
         {CZKIMPosition(0, 0, 5), CZKIMPosition(10, 0, 7), CZKIMPosition(10, 10, 9)},
         {CZKIMPosition(0, 0, 5), CZKIMPosition(10, 0, 5), CZKIMPosition(10, 10, 5), CZKIMPosition(0, 0, 5)}},
        {"nearly closed",
         {CZKIMPosition(0, 0, 5), CZKIMPosition(10, 0, 5), CZKIMPosition(10, 10, 5), CZKIMPosition(0.05, 0.08, 9)},
         {CZKIMPosition(0, 0, 5), CZKIMPosition(10, 0, 5), CZKIMPosition(10, 10, 5), CZKIMPosition(0.05, 0.08, 5)}},
        {"open in y only",
         {CZKIMPosition(0, 0, 1), CZKIMPosition(5, 5, 1), CZKIMPosition(0.05, 3, 1)},
         {CZKIMPosition(0, 0, 1), CZKIMPosition(5, 5, 1), CZKIMPosition(0.05, 3, 1), CZKIMPosition(0, 0, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IComp* polygon = mgr->CreatePolylineComp(ProjGuid(), c.points, true);
        ASSERT_NE(polygon, nullptr);
        EXPECT_EQ(Outline(polygon), c.outline);
        // Taken in every round, so that one polygon's announcement is not counted for the next.
        EXPECT_EQ(observer.Take().size(), 1);
    }
}

TEST_F(ShapesTest, APlaneOverEmptySkyIsNotMade)
{
    IComp* box = mgr->CreateBoxComp(ProjGuid(), CZKIMVector(3, 4, 0), CZKIMTransf(), false);
    ASSERT_NE(box, nullptr);
    // Counted after the box is made, so the box is in both counts and a difference could come only
    // from the plane attempts.
    std::vector<ZKSmartDB::CZKDBMod*> before;
    dbMgr->GetModAry(project, before, L"");
    // Two different failures: first the component is unknown, then the box is known but no
    // triangle is hit at the point. Neither may leave a scene object behind or announce anything.
    EXPECT_EQ(mgr->CreatePlaneCompBySelectedPoint(ProjGuid(), Text(99), QPoint(5, 5), true), nullptr);
    EXPECT_EQ(mgr->LastError(), "no component " + Text(99));
    EXPECT_EQ(mgr->CreatePlaneCompBySelectedPoint(ProjGuid(), box->GetGuid(), QPoint(5, 5), true), nullptr);
    EXPECT_EQ(mgr->LastError(), "no triangle under the point");
    std::vector<ZKSmartDB::CZKDBMod*> after;
    dbMgr->GetModAry(project, after, L"");
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(observer.Take().isEmpty());
}

}  // namespace
}  // namespace CompTest
